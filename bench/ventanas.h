// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Two game windows in one process, joined by a cable, as the benchmark uses
// them: put in play by their own handlers, their walks finished, their
// tokens put back.

#include "apoyo/lado.h"

#include <QProcess>
#include <QTemporaryDir>

// Both players press "Turno" through the real link, A first, A's die rolling
// `tiradaA` and B's `tiradaB` (two different rolls), and wait until both
// sides have decided. Returns the side whose "&Tirar Dado" is offered.
Lado &negociar(Lado &a, Lado &b, int tiradaA = 2, int tiradaB = 1);

// Walks the rest of a move at once, tick by tick, through the window's own
// tick handler, before its real timer would tick.
void terminarPaseo(Temporizador &timer);

// Both tokens back on `casilla`, so that no move reaches 100 (a win would
// open a message box) and every move walks its whole length. A setting of
// the board between moves, once both walks have landed: the rest (the
// direction, the counters, the buttons) is as the landings left it.
void colocarFichas(frmSerpientes &w, int casilla);

// A virtual null-modem cable made by socat between two pseudo-terminals, in
// a process of its own, as ./play.sh makes it.
class CableSocat
{
public:
    CableSocat();
    ~CableSocat();

    QString extremoA() const { return dir.filePath(QStringLiteral("a")); }
    QString extremoB() const { return dir.filePath(QStringLiteral("b")); }

private:
    QTemporaryDir dir;
    QProcess socat;
};
