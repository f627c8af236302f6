// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "entero16.h"
#include "tablero.h"

// The progress of the turn order on this side, held in estadoTurno.
constexpr Entero16 turnoSinTiradas = 0; // no roll of the current attempt is in yet
constexpr Entero16 turnoUnaTirada = 1;  // this side's roll or the other side's is in
constexpr Entero16 turnoDecidido = 4;   // the starting token is decided

// The game variables of the window, in their declared order. Everything
// starts at zero; the set-up fills the tables and the fields it owns.
struct GameState
{
    Entero16 contador2 = 0;                 // step counter of token 2's walk
    Entero16 dado = 0;                      // the last number of this side: rolled or received
    Entero16 nuevo = 0;                     // 1 once a set-up has opened the port
    Entero16 estadoTurno = turnoSinTiradas; // turnoSinTiradas, turnoUnaTirada or turnoDecidido
    Entero16 juegoIniciado = 0;             // 1 once the starting token is decided
    Entero16 dadoFicha1 = 0;                // local roll: steps of token 1
    Entero16 dadoFicha2 = 0;                // number received: steps of token 2
    float aleatorio = 0.0f;                 // the last random draw, 0 <= r < 1
    Entero16 contador1 = 0;                 // step counter of token 1's walk
    TablaCasillas coordX;                   // Left of a token on each square
    TablaCasillas coordY;                   // Top of a token on each square
    TablaCasillas destino;                  // where a landing on each square ends
    Entero16 posFicha1 = 0;                 // square of token 1
    Entero16 posFicha2 = 0;                 // square of token 2
    Entero16 direccion = 0;                 // +1 towards 100, -1 back from it; shared by both tokens
};

// Fills the board tables of the state: coordX, then coordY, then destino,
// each in square order 1..100.
void llenarTablas(GameState &estado);
