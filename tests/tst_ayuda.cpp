#include <QTest>

class PruebaAyuda : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(PruebaAyuda)
#include "tst_ayuda.moc"
