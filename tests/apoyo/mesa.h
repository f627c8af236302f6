// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cajas.h"
#include "jugadas.h"

#include <QSignalSpy>

#include <functional>
#include <limits>

// The button is offered to the player: shown and enabled.
bool ofrece(const BotonComando *boton);

// A side's board: its own token first, then the other player's, each as its
// square and where its button stands (on the board, or at its start spot
// beside it).
QString tableroPropio(const Lado &lado);
// The same board with the tokens in the other order: as the other side must
// show it.
QString tableroDelOtro(const Lado &lado);

// What a table has done so far, for the figures that tests print.
struct Cifras
{
    int partidas = 0;
    int movimientos = 0;
    int ticks = 0;         // ticks of the two windows in step
    int comparaciones = 0; // times the two boards were compared
    int divergencias = 0;  // times they did not mirror each other

    void anotarTableros(bool enEspejo)
    {
        ++comparaciones;
        divergencias += enEspejo ? 0 : 1;
    }
};

// Two computers joined by a cable (a virtual null-modem cable unless told
// otherwise). Bytes wait on the cable until the test carries them, so the
// test decides the order of every event. The players
// give `respuestas` to the message boxes; a box beyond them, such as an error
// report, is closed, which ends that program, and no test hangs on it. Each
// side's die rolls what the test puts in its `tiradas`, then draws from the
// side's seed.
struct Mesa
{
    static constexpr qsizetype todo = std::numeric_limits<qsizetype>::max();

    Mesa(std::uint64_t semillaA, std::uint64_t semillaB, QList<QMessageBox::StandardButton> respuestas = {});
    Mesa(std::unique_ptr<Cable> tendido, std::uint64_t semillaA, std::uint64_t semillaB,
         QList<QMessageBox::StandardButton> respuestas = {});

    Lado &otro(const Lado &lado) { return &lado == &a ? b : a; }
    QSignalSpy &eventos(const Lado &lado) { return &lado == &a ? eventosA : eventosB; }
    qsizetype &vistos(const Lado &lado) { return &lado == &a ? vistosA : vistosB; }

    // Processes events until `lado` has had its next link event, such as
    // the send-complete event after a roll, and has read what came.
    bool siguienteEvento(Lado &lado);

    // One pass: carries what waits on the cable, at most `maximo` bytes each
    // way, and waits until every side that got bytes has handled them. False
    // when nothing moved or a side did not handle what came.
    bool llevar(qsizetype maximo = todo);

    // Pass after pass, each of entrega() bytes each way, until the cable is
    // empty. An entrega() of 0 holds the bytes on the cable for that pass
    // while the windows run their pending events. False when nothing moved
    // or a side did not handle what came.
    bool llevarTodo();
    // The same, but it stops at the first pass that holds bytes and leaves
    // them on the cable: what a slow line has not delivered yet when the
    // other player acts. With an entrega() that never holds, as llevarTodo().
    bool llevarParte();

    // Presses a side's button and waits for the send-complete event of the
    // roll it sent.
    bool pulsar(Lado &lado, BotonComando *boton);

    // Both sides negotiate, A first, until one starts.
    bool negociar();

    // Ticks the walk of a move in step on both sides: token 1 on the side
    // that rolled, token 2 on the other, until both have landed.
    bool caminar(Lado &tira, Lado &recibe);

    // How many bytes each pass of llevarTodo() carries each way; everything
    // when unset.
    std::function<qsizetype()> entrega;

    std::unique_ptr<Cable> tendido;
    Cable &cable;
    RespondedorCajas cajas;
    Lado a;
    Lado b;
    QSignalSpy eventosA;
    QSignalSpy eventosB;
    qsizetype vistosA = 0; // link events the test has waited for, on each side
    qsizetype vistosB = 0;
    Cifras cifras;
    bool unidos = false; // the cable joined both windows

private:
    bool llevarHasta(bool pararAlRetener);
};

// The virtual null-modem cable of a table that has one (the default): its
// two pseudo-terminals, for tests that carry the bytes themselves.
inline CableVirtual &cableVirtual(Mesa &mesa)
{
    return dynamic_cast<CableVirtual &>(mesa.cable);
}

// Carrying the bytes by hand over that cable, one way at a time, so that the
// test decides when each side reads. What `desde` has sent, taken off the
// cable:
QByteArray enviadoPor(Mesa &mesa, const Lado &desde);
// Delivers `bytes` to `lado`, `trozo` bytes at a time, waiting after each
// piece until its window has taken it. False when it did not in time.
bool entregar(Mesa &mesa, Lado &lado, const QByteArray &bytes, qsizetype trozo = Mesa::todo);

// Whole games, driven as two players would: "Turno" until one side starts,
// then "Tirar Dado" in turns, the walks ticked in step on both windows, to a
// win and "quieres volver a jugar" answered with OK on both sides. They
// check as they go, with QCOMPARE and QVERIFY: after a failure they return
// at once, and the caller looks at QTest::currentTestFailed().

constexpr int maximoIntentosDeTurno = 50; // ties in a row before the test gives up
constexpr int maximoMovimientos = 1000;   // moves of both players in one game
constexpr int maximoTicks = 7;            // a move is 1 to 6 steps

// Nothing walks, both programs run, the boards mirror each other and some
// button leads on: both offer "Turno" while they negotiate; in play exactly
// one side offers "Tirar Dado" and neither "Turno".
void comprobarPuntoQuieto(Mesa &mesa);

// Both players press "Turno" until one side starts, A or B first, in orders
// that change from attempt to attempt (`partida` shifts them from game to
// game).
void negociarPartida(Mesa &mesa, int partida);

// One move: the side that may roll rolls, the roll crosses the cable, and
// both windows walk it tick by tick, mirroring each other.
void jugarMovimiento(Mesa &mesa);

// A whole game, from the negotiation to the win and both windows set up for
// the next one.
void jugarPartida(Mesa &mesa, int partida);
