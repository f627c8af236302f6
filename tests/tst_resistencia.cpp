// A long run of whole games between two windows on a virtual null-modem
// cable of real pseudo-terminals, the line delivering the bytes in chunks of
// its own choosing: hundreds of games, every move checked to leave both
// boards mirroring each other.

#include "apoyo/mesa.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <random>

namespace {

constexpr int mesas = 8;
constexpr int partidasPorMesa = 25;

// A line that delivers bytes as it pleases, from a seeded generator: per
// pass it carries one byte each way, everything, or nothing, holding the
// bytes on the cable while the windows run their pending events.
//
// What that does to the game's traffic: every roll (" 5") comes whole, or
// its blank and digit in two reads with events between; in the negotiation
// the other player may press "Turno" before, between or after the pieces of
// the first roll; bytes held over passes go over together; the rolls of both
// sides cross in the same passes. The line does not put two rolls of one
// side into one read: each side sends a roll and then waits for the other's,
// so two rolls meet on the cable only when the line holds one longer than a
// player takes to answer, and then they read as one number (" 3 4" is 34),
// which by design moves nothing and leaves the game stuck; tst_negociacion
// checks how such a number is read. Nor does it write a pass in several
// pieces: the pseudo-terminal hands pieces written back to back to the
// reader at its own pace, and the soak could not tell when a window had read
// them all.
class LineaAlAzar
{
public:
    explicit LineaAlAzar(std::uint32_t semilla) : azar(semilla) {}

    qsizetype entrega()
    {
        const int suerte = std::uniform_int_distribution<int>(0, 9)(azar);
        if (suerte < 2) {
            ++retenciones;
            return 0;
        }
        if (suerte < 6) {
            ++deUnByte;
            return 1;
        }
        return Mesa::todo;
    }

    int retenciones = 0; // passes that held the bytes on the cable
    int deUnByte = 0;    // passes that carried one byte each way

private:
    std::mt19937 azar;
};

// Everything the soak counts, over all its tables.
struct Totales
{
    Cifras cifras;
    qlonglong bytes = 0;
    int retenciones = 0;
    int deUnByte = 0;
    int lecturas = 0; // times a window found received bytes to read

    void sumar(const Mesa &mesa, const LineaAlAzar &linea, int lecturasMesa)
    {
        cifras.partidas += mesa.cifras.partidas;
        cifras.movimientos += mesa.cifras.movimientos;
        cifras.ticks += mesa.cifras.ticks;
        cifras.comparaciones += mesa.cifras.comparaciones;
        cifras.divergencias += mesa.cifras.divergencias;
        bytes += mesa.cable.deAaB.size() + mesa.cable.deBaA.size();
        retenciones += linea.retenciones;
        deUnByte += linea.deUnByte;
        lecturas += lecturasMesa;
    }
};

} // namespace

class PruebaResistencia : public QObject
{
    Q_OBJECT

private slots:
    // Each table has its own seeds for both windows, one more at every new
    // game, and its own seed for the line: no two games share their seeds.
    void partidasConLaLineaAlAzar()
    {
        QElapsedTimer reloj;
        reloj.start();
        Totales total;
        const auto informe = qScopeGuard([&] {
            qInfo("soak: %d games, %d moves, %d ticks in step, %d board comparisons, %d divergences",
                  total.cifras.partidas, total.cifras.movimientos, total.cifras.ticks, total.cifras.comparaciones,
                  total.cifras.divergencias);
            qInfo("soak: %lld rolls (%lld bytes) read in %d reads; %d passes limited to one byte, "
                  "%d passes held; %lld ms",
                  total.bytes / 2, total.bytes, total.lecturas, total.deUnByte, total.retenciones,
                  qlonglong(reloj.elapsed()));
        });

        for (int m = 0; m < mesas; ++m) {
            LineaAlAzar linea(std::uint32_t(7 + m));
            int lecturas = 0;
            Mesa mesa(1 + 1000 * quint64(m), 500 + 1000 * quint64(m),
                      QList<QMessageBox::StandardButton>(4 * partidasPorMesa, QMessageBox::Ok));
            mesa.entrega = [&linea] { return linea.entrega(); };
            for (Lado *lado : {&mesa.a, &mesa.b})
                connect(&(*lado)->Comm1.puertoSerie(), &QSerialPort::readyRead, this, [&lecturas] { ++lecturas; });

            for (int partida = 0; partida < partidasPorMesa && !QTest::currentTestFailed(); ++partida)
                jugarPartida(mesa, partida);
            if (!QTest::currentTestFailed())
                comprobarPuntoQuieto(mesa);
            total.sumar(mesa, linea, lecturas);
            if (QTest::currentTestFailed()) {
                qInfo("soak: failed on table %d, game %d", m, mesa.cifras.partidas);
                return;
            }
            QCOMPARE(mesa.cajas.vistas.size(), 4 * partidasPorMesa);
            QCOMPARE(mesa.cajas.sinRespuesta, 0);
        }
        QCOMPARE(total.cifras.partidas, mesas * partidasPorMesa);
        QCOMPARE(total.cifras.divergencias, 0);
    }
};

QTEST_MAIN(PruebaResistencia)
#include "tst_resistencia.moc"
