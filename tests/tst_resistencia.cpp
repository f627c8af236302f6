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
// pass it carries one byte, everything, or nothing (the bytes then stay on
// the cable over the events that follow), and it writes each pass's bytes
// to the far end in pieces cut at random points.
//
// What that does to the game's traffic: every roll (" 5") may come whole,
// or its blank and digit in two reads with events between, and when the
// first player of the negotiation presses first, the other may press before,
// between or after the pieces of that roll; pieces written apart may be read
// together; the rolls of both sides cross in the same passes. What it
// cannot do between these two programs is put two rolls together in one
// read: each side sends one roll and then waits for the other's, and the
// soak delivers each roll before the player who sent it presses again. Two
// rolls read together (" 3 4", read as 34) move nothing by design; that case
// is checked in tst_negociacion.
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
        return suerte < 6 ? 1 : Mesa::todo;
    }

    QList<QByteArray> trocear(const QByteArray &bytes)
    {
        QList<QByteArray> trozos{bytes.left(1)};
        for (qsizetype i = 1; i < bytes.size(); ++i) {
            if (std::bernoulli_distribution(0.5)(azar))
                trozos << QByteArray();
            trozos.last() += bytes.at(i);
        }
        escrituras += int(trozos.size());
        return trozos;
    }

    int retenciones = 0; // passes that held the bytes on the cable
    int escrituras = 0;  // pieces written to the far ends

private:
    std::mt19937 azar;
};

// Everything the soak counts, over all its tables.
struct Totales
{
    Cifras cifras;
    qlonglong bytes = 0;
    int retenciones = 0;
    int escrituras = 0;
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
        escrituras += linea.escrituras;
        lecturas += lecturasMesa;
    }
};

} // namespace

class PruebaResistencia : public QObject
{
    Q_OBJECT

private slots:
    // Each table has its own seeds for both windows, one more at every new
    // game, and its own seed for the line: no two games are alike.
    void partidasConLaLineaAlAzar()
    {
        QElapsedTimer reloj;
        reloj.start();
        Totales total;
        const auto informe = qScopeGuard([&] {
            qInfo("soak: %d games, %d moves, %d ticks in step, %d board comparisons, %d divergences",
                  total.cifras.partidas, total.cifras.movimientos, total.cifras.ticks, total.cifras.comparaciones,
                  total.cifras.divergencias);
            qInfo("soak: %lld bytes (%lld rolls) in %d pieces written, %d reads, %d passes held, %lld ms",
                  total.bytes, total.bytes / 2, total.escrituras, total.lecturas, total.retenciones,
                  qlonglong(reloj.elapsed()));
        });

        for (int m = 0; m < mesas; ++m) {
            LineaAlAzar linea(std::uint32_t(7 + m));
            int lecturas = 0;
            Mesa mesa(1 + 1000 * quint64(m), 500 + 1000 * quint64(m),
                      QList<QMessageBox::StandardButton>(4 * partidasPorMesa, QMessageBox::Ok));
            mesa.entrega = [&linea] { return linea.entrega(); };
            mesa.cable.trocear = [&linea](const QByteArray &bytes) { return linea.trocear(bytes); };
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
