// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// What a screen reader reads of the board and the tokens, in Spanish like
// the rest of the window.

// Where a token stands: waiting beside the board before its first move, or
// on its square; a landing that took a ladder or a snake says from where.
QString descripcionFichaJuntoAlTablero();
QString descripcionFichaEnCasilla(int casilla, int casillaDeAterrizaje);

// The board: its squares, where the tokens start, and every ladder and
// snake from its square to where it leads.
QString nombreTablero();
QString descripcionTablero();
