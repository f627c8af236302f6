// SPDX-License-Identifier: GPL-3.0-or-later

// Whole games between two windows on a virtual null-modem cable of real
// pseudo-terminals, driven as two players would: "Turno" until one side
// starts, then "Tirar Dado" in turns, the walks ticked in step on both
// windows, to a win and "quieres volver a jugar", and again. After every
// step both boards must mirror each other, and at every quiet moment some
// button must lead the game on.

#include "apoyo/mesa.h"

#include <QTest>

#include <limits>

namespace {

constexpr int partidasPorMesa = 10;

} // namespace

class PruebaPartidas : public QObject
{
    Q_OBJECT

private slots:
    void partidasCompletas_data()
    {
        QTest::addColumn<quint64>("semillaA");
        QTest::addColumn<quint64>("semillaB");
        QTest::addColumn<qsizetype>("trozo");
        constexpr qsizetype todo = std::numeric_limits<qsizetype>::max();
        for (quint64 mesa = 0; mesa < 8; ++mesa) {
            const quint64 semillaA = 1 + 1000 * mesa;
            const quint64 semillaB = 2 + 7919 * mesa;
            // Every other table gets its rolls one byte at a time, as a slow
            // line delivers them: the blank first, then the digit.
            const bool porBytes = mesa % 2 == 1;
            QTest::addRow("seeds %llu and %llu%s", semillaA, semillaB, porBytes ? ", byte by byte" : "")
                << semillaA << semillaB << (porBytes ? qsizetype(1) : todo);
        }
    }

    void partidasCompletas()
    {
        QFETCH(quint64, semillaA);
        QFETCH(quint64, semillaB);
        QFETCH(qsizetype, trozo);
        Mesa mesa(semillaA, semillaB, QList<QMessageBox::StandardButton>(4 * partidasPorMesa, QMessageBox::Ok));
        mesa.entrega = [trozo] { return trozo; };

        for (int partida = 0; partida < partidasPorMesa; ++partida) {
            jugarPartida(mesa, partida);
            if (QTest::currentTestFailed())
                return;
        }
        comprobarPuntoQuieto(mesa);
        QCOMPARE(mesa.cajas.vistas.size(), 4 * partidasPorMesa);
        QCOMPARE(mesa.cajas.sinRespuesta, 0);
        qInfo("%d games, %d moves, %lld bytes on the cable", partidasPorMesa, mesa.cifras.movimientos,
              qlonglong(mesa.cable.deAaB.size() + mesa.cable.deBaA.size()));
    }
};

QTEST_MAIN(PruebaPartidas)
#include "tst_partidas.moc"
