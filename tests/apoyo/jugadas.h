// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "lado.h"
#include "pseudoterminal.h"

#include <QByteArray>

// A window alone on a pseudo-terminal, driven through its own handlers: the
// test presses its buttons as the player and writes to the master as the
// other computer. Every wait is bounded; each function tells whether what it
// waited for came.

// The window's port has read everything that reached it.
bool todoLeido(const Lado &lado);

// The other computer sends `bytes`: true once the window has had a link
// event and read everything that came.
bool recibir(Lado &lado, Pseudoterminal &otro, const QByteArray &bytes);

// The player presses `boton` ("Turno" or "&Tirar Dado") and the die rolls
// `tirada`: true once the roll has reached the other computer whole, taken
// off the line there so that what the test reads next is new, and the
// send-complete event of the roll has run.
bool tirar(Lado &lado, Pseudoterminal &otro, BotonComando *boton, int tirada);

// Who starts, decided as in a game: "Turno" rolls `propia`, then the other
// side's roll `otra` arrives. Equal rolls leave both to roll again.
bool decidirQuienEmpieza(Lado &lado, Pseudoterminal &otro, int propia, int otra);

// The same with a 4 against a 2: this side starts ("Comienza la Ficha1",
// "&Tirar Dado" offered) or the other one does ("Comienza la Ficha2").
bool decidirQuienEmpieza(Lado &lado, Pseudoterminal &otro, bool empiezaEsteLado);
