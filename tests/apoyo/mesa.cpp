// SPDX-License-Identifier: GPL-3.0-or-later

#include "mesa.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Passes of llevarTodo() before it gives up: far more than the few bytes a
// step of the game puts on the cable need, one byte at a time.
constexpr int maximoPasadas = 1000;

// Describes one token as its square and where its button stands, with the button's start spot told
// apart from any spot on the board: a button at 8400,5800 when `inicio` is that point gives
// "square 12, beside the board", and one at 1200,300 gives "square 12, at 1200,300".
QString ficha(Entero16 casilla, const BotonComando *boton, QPoint inicio)
{
    const QPoint lugar(boton->Left(), boton->Top());
    const QString donde = lugar == inicio ? QStringLiteral("beside the board")
                                          : QStringLiteral("at %1,%2").arg(lugar.x()).arg(lugar.y());
    return QStringLiteral("square %1, %2").arg(casilla).arg(donde);
}

} // namespace

bool ofrece(const BotonComando *boton)
{
    // Both conditions are needed: a shown but disabled button, or an enabled hidden one, is not
    // something the player can press.
    return boton->isEnabled() && boton->Visible();
}

QString tableroPropio(const Lado &lado)
{
    // Token 1 comes first with its start spot 8400,5800, then token 2 with 8400,6100;
    // tableroDelOtro lists them the other way round, so A's own board equals B's board seen from
    // the other side exactly when each token and button stands where its mirror does.
    return ficha(lado->posFicha1, lado->cmdFicha1, {8400, 5800}) + QStringLiteral(" / ")
        + ficha(lado->posFicha2, lado->cmdFicha2, {8400, 6100});
}

QString tableroDelOtro(const Lado &lado)
{
    return ficha(lado->posFicha2, lado->cmdFicha2, {8400, 6100}) + QStringLiteral(" / ")
        + ficha(lado->posFicha1, lado->cmdFicha1, {8400, 5800});
}

// ---------------------------------------------------------------------------
// The table

Mesa::Mesa(std::uint64_t semillaA, std::uint64_t semillaB, QList<QMessageBox::StandardButton> respuestas)
    : Mesa(std::make_unique<CableVirtual>(), semillaA, semillaB, std::move(respuestas))
{
}

// Members are built in their declaration order, not the order written here: `tendido` before the
// `cable` reference into it, `cajas` before either window is loaded, and the spies only once both
// windows and their links exist.
Mesa::Mesa(std::unique_ptr<Cable> tendidoNuevo, std::uint64_t semillaA, std::uint64_t semillaB,
           QList<QMessageBox::StandardButton> respuestas)
    : tendido(std::move(tendidoNuevo))
    , cable(*tendido)
    , cajas(std::move(respuestas))
    , a(cable.extremoDeA(), semillaA)
    , b(cable.extremoDeB(), semillaB)
    , eventosA(&a->Comm1, &EnlaceSerie::OnComm)
    , eventosB(&b->Comm1, &EnlaceSerie::OnComm)
{
    // The result of joining is kept in `unidos` and not checked here, so a test that needs the
    // join must look at it.
    unidos = cable.unir(*a.w, *b.w);
}

namespace {

// The dynamic_cast throws std::bad_cast when the table's cable is not a CableVirtual; any side
// that is not `mesa.a` gets the B end.
Pseudoterminal &extremoDe(Mesa &mesa, const Lado &lado)
{
    CableVirtual &cable = cableVirtual(mesa);
    return &lado == &mesa.a ? cable.a : cable.b;
}

} // namespace

QByteArray enviadoPor(Mesa &mesa, const Lado &desde)
{
    // Drains what is waiting at that end without waiting for more, so it returns an empty array
    // when the window has sent nothing yet.
    return extremoDe(mesa, desde).leer();
}

// Splits the bytes into pieces and waits for a link event after each one: 5 bytes with a `trozo`
// of 2 go as 2, 2 and 1 bytes, with three waits. With empty `bytes` nothing is written and the
// result is true.
bool entregar(Mesa &mesa, Lado &lado, const QByteArray &bytes, qsizetype trozo)
{
    Pseudoterminal &pty = extremoDe(mesa, lado);
    for (qsizetype i = 0; i < bytes.size(); i += trozo) {
        pty.escribir(bytes.mid(i, trozo));
        if (!mesa.siguienteEvento(lado))
            return false;
    }
    return true;
}

bool Mesa::siguienteEvento(Lado &lado)
{
    // A count above `vistos` means a new event, so events already waited for cannot satisfy this
    // wait; the window must also have read every byte that reached it.
    const bool hubo = esperarEventos([&] { return eventos(lado).count() > vistos(lado) && todoLeido(lado); });
    // The count is stored even after a timeout, so the next call waits for an event beyond every
    // one that has come so far.
    vistos(lado) = eventos(lado).count();
    return hubo;
}

bool Mesa::llevar(qsizetype maximo)
{
    // The sizes of the two records before the pass tell afterwards which way bytes moved; only a
    // side whose incoming record grew is waited on. If only A sent, `deAaB` grows and just B's
    // event is awaited.
    const qsizetype haciaB = cable.deAaB.size();
    const qsizetype haciaA = cable.deBaA.size();
    if (cable.pasar(maximo) == 0)
        return false;
    return (cable.deAaB.size() == haciaB || siguienteEvento(b)) && (cable.deBaA.size() == haciaA || siguienteEvento(a));
}

bool Mesa::llevarTodo()
{
    return llevarHasta(false);
}

bool Mesa::llevarParte()
{
    return llevarHasta(true);
}

// Each pass takes its limit from `entrega`. The loop ends when a pass moves nothing (the cable is
// empty), a side fails to handle what came, or 1000 passes run out, which gives false, as an
// `entrega` that always holds does with llevarTodo().
bool Mesa::llevarHasta(bool pararAlRetener)
{
    bool llevado = false;
    for (int pasada = 0; pasada < maximoPasadas; ++pasada) {
        const qsizetype maximo = entrega ? entrega() : todo;
        if (maximo == 0) {
            // Takes what was sent onto the cable and delivers none of it.
            cable.pasar(0);
            if (pararAlRetener)
                return true;
            QCoreApplication::processEvents();
            continue;
        }
        const qsizetype haciaB = cable.deAaB.size();
        const qsizetype haciaA = cable.deBaA.size();
        // Nothing moved: true if an earlier pass delivered bytes, false if this was the first
        // pass.
        if (cable.pasar(maximo) == 0)
            return llevado;
        llevado = (cable.deAaB.size() == haciaB || siguienteEvento(b))
            && (cable.deBaA.size() == haciaA || siguienteEvento(a));
        if (!llevado)
            return false;
    }
    return false;
}

bool Mesa::pulsar(Lado &lado, BotonComando *boton)
{
    boton->click();
    // The wait succeeds only if the click produced a link event, so a button whose click sends
    // nothing gives false after the timeout.
    return siguienteEvento(lado);
}

bool Mesa::negociar()
{
    // Up to 20 rounds, each a press on A, a pass, a press on B and a pass; the loop stops once A
    // has started, and the result demands that both have.
    for (int intento = 0; intento < 20 && a->juegoIniciado == 0; ++intento) {
        if (!pulsar(a, a->cmdturno) || !llevar() || !pulsar(b, b->cmdturno) || !llevar())
            return false;
    }
    return a->juegoIniciado == 1 && b->juegoIniciado == 1;
}

bool Mesa::caminar(Lado &tira, Lado &recibe)
{
    // The check comes before each tick, so a walk that stops after 3 ticks is seen at the fourth
    // check.
    for (int tick = 0; tick < 10; ++tick) {
        if (!tira->Timer1.Enabled() && !recibe->Timer2.Enabled())
            return true;
        tira->Timer1.disparar();
        recibe->Timer2.disparar();
    }
    return false;
}

// ---------------------------------------------------------------------------
// Whole games

void comprobarPuntoQuieto(Mesa &mesa)
{
    Lado &a = mesa.a;
    Lado &b = mesa.b;
    // -1 means that program has not ended.
    QCOMPARE(a.codigoFin, -1);
    QCOMPARE(b.codigoFin, -1);
    QVERIFY(!a->Timer1.Enabled() && !a->Timer2.Enabled() && !b->Timer1.Enabled() && !b->Timer2.Enabled());
    // The comparison is counted before QCOMPARE, which returns from this function on a mismatch,
    // so a divergence is recorded even when the test fails here.
    mesa.cifras.anotarTableros(tableroPropio(a) == tableroDelOtro(b));
    QCOMPARE(tableroPropio(a), tableroDelOtro(b));
    QCOMPARE(a->juegoIniciado, b->juegoIniciado);
    if (a->juegoIniciado == 0) {
        QVERIFY(ofrece(a->cmdturno) && ofrece(b->cmdturno));
        QVERIFY(!a->cmdTirar1->Visible() && !b->cmdTirar1->Visible());
    } else {
        QVERIFY(!a->cmdturno->Visible() && !b->cmdturno->Visible());
        // The message tells which way it failed: both sides offer "Tirar Dado" or neither does.
        QVERIFY2(ofrece(a->cmdTirar1) != ofrece(b->cmdTirar1), ofrece(a->cmdTirar1) ? "both roll" : "nobody rolls");
    }
}

void negociarPartida(Mesa &mesa, int partida)
{
    Lado &a = mesa.a;
    Lado &b = mesa.b;
    // The first side to press alternates with the sum of game and attempt, and every third sum
    // skips the partial carry: game 0 has A first on attempts 0, 2, 4, and both press before any
    // delivery on attempts 2, 5, 8.
    for (int intento = 0; intento < maximoIntentosDeTurno; ++intento) {
        comprobarPuntoQuieto(mesa);
        // A failed QCOMPARE inside comprobarPuntoQuieto returns only from there, so the failure
        // has to be checked here before going on.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(a->juegoIniciado, Entero16(0));
        Lado &primero = (partida + intento) % 2 == 0 ? a : b;
        Lado &segundo = mesa.otro(primero);
        QVERIFY(mesa.pulsar(primero, primero->cmdturno));
        // Every third attempt both press before either roll arrives;
        // otherwise the first roll reaches the other side before its player
        // presses, all of it or as much as the line has delivered by then.
        if ((partida + intento) % 3 != 2)
            QVERIFY(mesa.llevarParte());
        // The side still to roll must keep "Turno" even after the first roll has reached it.
        QVERIFY2(ofrece(segundo->cmdturno), "the side still to roll is not offered \"Turno\"");
        QVERIFY(mesa.pulsar(segundo, segundo->cmdturno));
        QVERIFY(mesa.llevarTodo());

        const Entero16 tiradaA = a->dadoFicha1;
        const Entero16 tiradaB = b->dadoFicha1;
        // Each side's own roll is compared; a tie shows "Volver a tirar" on both and starts
        // another attempt.
        if (tiradaA == tiradaB) {
            QCOMPARE(a->Label2->text(), QStringLiteral("Volver a tirar"));
            QCOMPARE(b->Label2->text(), QStringLiteral("Volver a tirar"));
            continue;
        }
        Lado &empieza = tiradaA > tiradaB ? a : b;
        QCOMPARE(empieza->Label2->text(), QStringLiteral("Comienza la Ficha1"));
        QCOMPARE(mesa.otro(empieza)->Label2->text(), QStringLiteral("Comienza la Ficha2"));
        return;
    }
    // Reached only after maximoIntentosDeTurno attempts in a row ended in ties.
    QFAIL("no side started");
}

void jugarMovimiento(Mesa &mesa)
{
    // comprobarPuntoQuieto has made sure exactly one side offers "Tirar Dado", so B is the roller
    // whenever A does not offer it.
    Lado &tira = ofrece(mesa.a->cmdTirar1) ? mesa.a : mesa.b;
    Lado &recibe = mesa.otro(tira);
    QVERIFY(mesa.pulsar(tira, tira->cmdTirar1));
    QVERIFY(mesa.llevarTodo());
    const Entero16 tirada = tira->dadoFicha1;
    QCOMPARE(recibe->lblRecibe->text(), tira->Label1->text());
    QCOMPARE(recibe->dadoFicha2, tirada);
    QVERIFY(tira->Timer1.Enabled() && recibe->Timer2.Enabled());

    const qsizetype cajasAntes = mesa.cajas.vistas.size();
    // The boards are compared after every tick, and both walk timers must stop on the same tick; 7
    // ticks cover a walk of 6 steps plus the tick that sees it land.
    for (int tick = 0; tick < maximoTicks && tira->Timer1.Enabled(); ++tick) {
        tira->Timer1.disparar();
        recibe->Timer2.disparar();
        ++mesa.cifras.ticks;
        mesa.cifras.anotarTableros(tableroPropio(tira) == tableroDelOtro(recibe));
        QCOMPARE(tableroPropio(tira), tableroDelOtro(recibe));
        QCOMPARE(recibe->Timer2.Enabled(), tira->Timer1.Enabled());
    }
    QVERIFY2(!tira->Timer1.Enabled(), "a move of 1 to 6 steps did not land");
    ++mesa.cifras.movimientos;

    // A win shows its messages on both sides, the roller's first.
    const QList<CajaVista> cajas = mesa.cajas.vistas.mid(cajasAntes);
    QStringList textos;
    for (const CajaVista &caja : cajas)
        textos << caja.texto;
    if (!textos.isEmpty())
        QCOMPARE(
            textos,
            (QStringList{"Ganaste Ficha 1", "quieres volver a jugar", "Ganaste Ficha 2", "quieres volver a jugar"}));
}

void jugarPartida(Mesa &mesa, int partida)
{
    negociarPartida(mesa, partida);
    if (QTest::currentTestFailed())
        return;
    const qsizetype cajasAntes = mesa.cajas.vistas.size();
    int movimientos = 0;
    // The game ends at the first move that shows any message box; jugarMovimiento has already
    // checked that those boxes are the win messages.
    while (mesa.cajas.vistas.size() == cajasAntes) {
        QVERIFY2(++movimientos <= maximoMovimientos, "a game that never ends");
        comprobarPuntoQuieto(mesa);
        if (QTest::currentTestFailed())
            return;
        jugarMovimiento(mesa);
        if (QTest::currentTestFailed())
            return;
    }
    ++mesa.cifras.partidas;
    // Both start again: "Turno" on both, tokens beside the board.
    QCOMPARE(mesa.a->posFicha1, Entero16(97));
    QCOMPARE(mesa.b->posFicha1, Entero16(97));
}
