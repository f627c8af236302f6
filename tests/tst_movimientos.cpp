#include <QTest>

class PruebaMovimientos : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(PruebaMovimientos)
#include "tst_movimientos.moc"
