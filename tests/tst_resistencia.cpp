// SPDX-License-Identifier: GPL-3.0-or-later

// Long runs of whole games between two windows on a virtual null-modem
// cable of real pseudo-terminals. The first drives both players in lockstep
// over a line that delivers bytes in chunks of its own choosing, every move
// checked to leave both boards mirroring each other. The second lets the
// two players and the line act in any order, as at two real computers:
// noise on the line, a reader that stops for a while (a box open), rolls
// that wait and are read together, players who choose "Nuevo" while the
// turn is being decided; every game must still reach its end.

#include "apoyo/mesa.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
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
// sides cross in the same passes. Here each player waits for the other's
// roll before acting, so two rolls of one side never meet in one read; the
// second soak below makes them meet. Nor does this line write a pass in
// several pieces: the pseudo-terminal hands pieces written back to back to
// the reader at its own pace, and the soak could not tell when a window had
// read them all.
class LineaAlAzar
{
public:
    explicit LineaAlAzar(std::uint32_t semilla)
        : azar(semilla)
    {
    }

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

// Two computers at their own pace. One step is one thing that happens: a
// player presses the button offered, a window's timer ticks, the line
// delivers what waits for one side (all of it, or one byte), noise comes
// down the line, a side stops reading for a while (its player has a box
// open and does nothing else), or a player chooses "Nuevo" while the turn is
// being decided. The line is the test's own: what each side sends waits in
// `hacia` until a step delivers it, so rolls of one side meet and are read
// together whenever the other side does not read in time.
class DosComputadoras
{
public:
    DosComputadoras(Mesa &mesa, std::uint32_t semilla)
        : mesa(mesa)
        , azar(semilla)
    {
    }

    // One step; false, with `fallo` saying why, when the game is stuck or
    // the two windows disagree.
    bool paso();

    int partidas() const { return juegosTerminados; }

    int bytesDeRuido = 0;
    int pausas = 0;
    int nuevosDeUnLado = 0; // "Nuevo" and "Turno" again by the side that rolled first
    int nuevosDeAmbos = 0;  // both players chose "Nuevo"
    int lecturasJuntas = 0; // deliveries that carried two rolls or more
    QString fallo;
    QStringList registro; // the latest steps, for the report of a failure

private:
    struct Estado
    {
        QByteArray hacia; // sent by the other side, not yet delivered here
        int pausa = 0;    // steps left in which this side does nothing
    };

    Estado &estado(const Lado &lado) { return &lado == &mesa.a ? estadoA : estadoB; }
    QString nombre(const Lado &lado) const { return &lado == &mesa.a ? QStringLiteral("A") : QStringLiteral("B"); }
    bool al(int de) { return std::uniform_int_distribution<int>(0, de - 1)(azar) == 0; }
    void anotar(const QString &que);
    void recoger();
    bool entregar(Lado &lado, const QByteArray &bytes);
    bool accion(Lado &lado);
    bool pulsar(Lado &lado, BotonComando *boton, const QString &cual);
    bool nuevoDeUnLado(Lado &lado);
    bool nuevoDeAmbos();
    bool quieto();
    bool comprobarQuieto();
    bool contarFinDePartida();

    Mesa &mesa;
    std::mt19937 azar;
    Estado estadoA;
    Estado estadoB;
    int juegosTerminados = 0;
    qsizetype cajasContadas = 0;
};

void DosComputadoras::anotar(const QString &que)
{
    registro << que;
    if (registro.size() > 40)
        registro.removeFirst();
}

void DosComputadoras::recoger()
{
    estadoB.hacia += enviadoPor(mesa, mesa.a);
    estadoA.hacia += enviadoPor(mesa, mesa.b);
}

// Puts bytes on this side's port and waits until its window has taken them.
bool DosComputadoras::entregar(Lado &lado, const QByteArray &bytes)
{
    if (!::entregar(mesa, lado, bytes)) {
        fallo = QStringLiteral("%1 did not read what the line delivered").arg(nombre(lado));
        return false;
    }
    return true;
}

bool DosComputadoras::accion(Lado &lado)
{
    Estado &e = estado(lado);
    const QString quien = nombre(lado);
    if (e.pausa > 0) {
        --e.pausa;
        return true;
    }
    switch (std::uniform_int_distribution<int>(0, 9)(azar)) {
    case 0:
    case 1:
        if (ofrece(lado->cmdturno))
            return pulsar(lado, lado->cmdturno, QStringLiteral("Turno"));
        if (ofrece(lado->cmdTirar1))
            return pulsar(lado, lado->cmdTirar1, QStringLiteral("Tirar Dado"));
        return true;
    case 2:
    case 3:
    case 4:
        lado->Timer1.disparar();
        lado->Timer2.disparar();
        return true;
    case 5:
    case 6: {
        if (e.hacia.isEmpty())
            return true;
        const qsizetype cuantos = al(3) ? 1 : e.hacia.size();
        const QByteArray bytes = e.hacia.left(cuantos);
        e.hacia.remove(0, cuantos);
        if (std::count_if(bytes.begin(), bytes.end(), [](char c) { return c >= '1' && c <= '6'; }) >= 2)
            ++lecturasJuntas;
        anotar(QStringLiteral("%1 reads '%2'").arg(quien, QString::fromLatin1(bytes)));
        return entregar(lado, bytes);
    }
    case 7:
        if (!al(4))
            return true;
        e.pausa = std::uniform_int_distribution<int>(3, 20)(azar);
        ++pausas;
        anotar(QStringLiteral("%1 stops reading for %2 steps").arg(quien).arg(e.pausa));
        return true;
    case 8: {
        // Noise comes alone: a byte that is no roll, read before anything
        // else reaches this side.
        if (!e.hacia.isEmpty() || !al(3))
            return true;
        static const char ruidos[] = {'\0', '\xff', 'x', '\x7f'};
        const QByteArray ruido(1, ruidos[std::uniform_int_distribution<int>(0, 3)(azar)]);
        ++bytesDeRuido;
        anotar(QStringLiteral("noise 0x%1 reaches %2").arg(uchar(ruido[0]), 2, 16, QLatin1Char('0')).arg(quien));
        return entregar(lado, ruido);
    }
    default:
        if (al(4))
            return nuevoDeUnLado(lado);
        return al(6) ? nuevoDeAmbos() : true;
    }
}

// A player presses a button and the test waits for the send-complete event
// of the roll it sent. "Tirar Dado" pressed while token 2 still walks ends
// that walk first, and when it wins, the game starts anew and nothing is
// sent.
bool DosComputadoras::pulsar(Lado &lado, BotonComando *boton, const QString &cual)
{
    anotar(QStringLiteral("%1 presses %2").arg(nombre(lado), cual));
    const qsizetype cajas = mesa.cajas.vistas.size();
    const qsizetype antes = mesa.eventos(lado).count();
    boton->click();
    if (mesa.cajas.vistas.size() > cajas && mesa.eventos(lado).count() == antes)
        return true;
    if (mesa.siguienteEvento(lado))
        return true;
    fallo = QStringLiteral("%1 sent no roll for %2").arg(nombre(lado), cual);
    return false;
}

// The player who rolled first in this attempt starts anew and rolls again
// before the other has rolled, and both rolls reach the other side, read
// together or one by one: the second must replace the first there. The
// other player does not roll in between: with both rolls of one side and
// its own crossing on the line, no program can tell which roll answers
// which.
bool DosComputadoras::nuevoDeUnLado(Lado &lado)
{
    Lado &otro = mesa.otro(lado);
    const bool esperaLaOtraTirada
        = lado->juegoIniciado == 0 && lado->cmdturno->Visible() && !lado->cmdturno->isEnabled();
    if (!esperaLaOtraTirada || !ofrece(otro->cmdturno) || !estado(lado).hacia.isEmpty() || estado(otro).pausa > 0)
        return true;
    ++nuevosDeUnLado;
    anotar(nombre(lado) + QStringLiteral(" chooses Nuevo"));
    const qsizetype cajas = mesa.cajas.vistas.size();
    lado->mnuJuego_Nuevo->trigger();
    // Its "Turno" began a game: the player is asked, and accepts.
    if (mesa.cajas.vistas.size() != cajas + 1) {
        fallo = QStringLiteral("%1 was not asked before ending the game under way").arg(nombre(lado));
        return false;
    }
    if (!pulsar(lado, lado->cmdturno, QStringLiteral("Turno")))
        return false;
    recoger();
    Estado &alOtro = estado(otro);
    const QByteArray bytes = alOtro.hacia;
    alOtro.hacia.clear();
    if (bytes.isEmpty())
        return true;
    anotar(QStringLiteral("%1 reads '%2'").arg(nombre(otro), QString::fromLatin1(bytes)));
    if (bytes.count(' ') >= 2)
        ++lecturasJuntas;
    return entregar(otro, bytes);
}

// Both players choose "Nuevo" during the turn order, with nothing on the line.
bool DosComputadoras::nuevoDeAmbos()
{
    if (mesa.a->juegoIniciado != 0 || mesa.b->juegoIniciado != 0 || !estadoA.hacia.isEmpty() || !estadoB.hacia.isEmpty()
        || estadoA.pausa > 0 || estadoB.pausa > 0)
        return true;
    ++nuevosDeAmbos;
    anotar(QStringLiteral("both choose Nuevo"));
    mesa.a->mnuJuego_Nuevo->trigger();
    mesa.b->mnuJuego_Nuevo->trigger();
    return true;
}

bool DosComputadoras::quieto()
{
    const auto caminando = [](const Lado &l) { return l->Timer1.Enabled() || l->Timer2.Enabled(); };
    return estadoA.hacia.isEmpty() && estadoB.hacia.isEmpty() && estadoA.pausa == 0 && estadoB.pausa == 0
        && !caminando(mesa.a) && !caminando(mesa.b);
}

// With nothing on the line, nobody paused and no walk, the two windows
// must agree, and some player must be able to go on.
bool DosComputadoras::comprobarQuieto()
{
    Lado &a = mesa.a;
    Lado &b = mesa.b;
    if (a.codigoFin != -1 || b.codigoFin != -1)
        fallo = QStringLiteral("a program ended");
    else if (a->juegoIniciado != b->juegoIniciado)
        fallo = QStringLiteral("one side plays while the other still decides who starts");
    else if (a->juegoIniciado == 0 && !ofrece(a->cmdturno) && !ofrece(b->cmdturno))
        fallo = QStringLiteral("both sides wait for a roll during the turn order");
    else if (a->juegoIniciado == 1 && ofrece(a->cmdTirar1) == ofrece(b->cmdTirar1))
        fallo = ofrece(a->cmdTirar1) ? QStringLiteral("both sides may roll") : QStringLiteral("nobody may roll");
    else if (a->juegoIniciado == 1 && tableroPropio(a) != tableroDelOtro(b))
        fallo = QStringLiteral("the boards differ: A %1, B %2").arg(tableroPropio(a), tableroPropio(b));
    return fallo.isEmpty();
}

// A game ends on both sides with one win each way: "Ganaste Ficha 1" on
// one, "Ganaste Ficha 2" on the other, and both start anew.
bool DosComputadoras::contarFinDePartida()
{
    QStringList ganadores;
    for (qsizetype i = cajasContadas; i < mesa.cajas.vistas.size(); ++i)
        if (mesa.cajas.vistas[i].texto.startsWith(QLatin1String("Ganaste")))
            ganadores << mesa.cajas.vistas[i].texto;
    if (ganadores.size() < 2)
        return true;
    cajasContadas = mesa.cajas.vistas.size();
    ganadores.sort();
    if (ganadores != QStringList{QStringLiteral("Ganaste Ficha 1"), QStringLiteral("Ganaste Ficha 2")}) {
        fallo = QStringLiteral("the game ended with %1").arg(ganadores.join(QStringLiteral(", ")));
        return false;
    }
    ++juegosTerminados;
    anotar(QStringLiteral("-- game %1 over").arg(juegosTerminados));
    return true;
}

bool DosComputadoras::paso()
{
    recoger();
    Lado &lado = al(2) ? mesa.a : mesa.b;
    if (!accion(lado))
        return false;
    recoger();
    if (!contarFinDePartida())
        return false;
    return !quieto() || comprobarQuieto();
}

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
            qInfo(
                "soak: %lld rolls (%lld bytes) read in %d reads; %d passes limited to one byte, "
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
        // Every move already compared the boards; what is left to show is
        // that the line did what it is here for: it split rolls into their
        // bytes and held bytes over passes, so that windows read rolls in
        // pieces and the negotiation met rolls at every stage.
        QVERIFY2(total.deUnByte > 0 && total.retenciones > 0, "the line never split or held a roll");
        QVERIFY2(total.lecturas > total.bytes / 2, "no roll was ever read in pieces");
    }

    void partidasConRuidoPausasYNuevo();
};

void PruebaResistencia::partidasConRuidoPausasYNuevo()
{
    constexpr int mesasReales = 8;
    constexpr int partidasPorMesaReal = 25;
    constexpr int pasosMaximosPorPartida = 20000;
    QElapsedTimer reloj;
    reloj.start();
    int partidas = 0, ruido = 0, pausas = 0, nuevosUno = 0, nuevosAmbos = 0, juntas = 0;
    const auto informe = qScopeGuard([&] {
        qInfo(
            "real soak: %d games; %d noise bytes, %d pauses, %d deliveries of two rolls or more, "
            "%d Nuevo by one side, %d Nuevo by both; %lld ms",
            partidas, ruido, pausas, juntas, nuevosUno, nuevosAmbos, qlonglong(reloj.elapsed()));
    });
    for (int m = 0; m < mesasReales; ++m) {
        // Every game shows two boxes on each side, all answered with OK.
        Mesa mesa(3 + 1000 * quint64(m), 700 + 1000 * quint64(m),
                  QList<QMessageBox::StandardButton>(4 * partidasPorMesaReal + 8, QMessageBox::Ok));
        // "Nuevo" during a game asks first, and is accepted as well.
        mesa.cajas.siempre = QMessageBox::Ok;
        DosComputadoras computadoras(mesa, std::uint32_t(100 + m));
        bool bien = true;
        for (int pasos = 0; bien && computadoras.partidas() < partidasPorMesaReal; ++pasos) {
            if (pasos > pasosMaximosPorPartida * partidasPorMesaReal) {
                computadoras.fallo = QStringLiteral("no game ends");
                bien = false;
                break;
            }
            bien = computadoras.paso();
        }
        partidas += computadoras.partidas();
        ruido += computadoras.bytesDeRuido;
        pausas += computadoras.pausas;
        nuevosUno += computadoras.nuevosDeUnLado;
        nuevosAmbos += computadoras.nuevosDeAmbos;
        juntas += computadoras.lecturasJuntas;
        if (!bien) {
            qInfo("real soak, table %d, game %d: the steps that led to it:\n  %s", m, computadoras.partidas() + 1,
                  qPrintable(computadoras.registro.join(QStringLiteral("\n  "))));
            QFAIL(qPrintable(computadoras.fallo));
        }
        QCOMPARE(mesa.cajas.sinRespuesta, 0);
    }
    QCOMPARE(partidas, mesasReales * partidasPorMesaReal);
    QVERIFY2(ruido > 0 && pausas > 0 && juntas > 0 && nuevosUno > 0 && nuevosAmbos > 0,
             "the soak never made one of the things it is here for happen");
}

QTEST_MAIN(PruebaResistencia)
#include "tst_resistencia.moc"
