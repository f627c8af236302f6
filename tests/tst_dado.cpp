#include <QTest>

class PruebaDado : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(PruebaDado)
#include "tst_dado.moc"
