#include <QTest>

class PruebaPartidas : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(PruebaPartidas)
#include "tst_partidas.moc"
