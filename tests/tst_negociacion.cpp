#include <QTest>

class PruebaNegociacion : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(PruebaNegociacion)
#include "tst_negociacion.moc"
