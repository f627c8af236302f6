#include <QTest>

class PruebaRecepcion : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(PruebaRecepcion)
#include "tst_recepcion.moc"
