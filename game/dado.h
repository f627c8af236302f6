// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "entero16.h"

#include <QString>

#include <cstdint>
#include <random>

// The die. A draw r in [0, 1) becomes r * 5 + 1 rounded half to even, so 1
// and 6 come up one time in ten and 2..5 one time in five each: the board is
// played with this die on purpose.

// The die value of a draw: r * 5 + 1 in double precision, rounded half to even.
Entero16 valorDado(float r);

// Whether a number is one that the die can show, 1 to 6: only such a number
// received from the other computer is taken as its roll.
bool esTiradaDeDado(Entero16 numero);

// The text of a roll as shown and sent: a blank where a sign would go, then
// the digits (" 5").
QString textoTirada(Entero16 valor);

// Single-precision draws in [0, 1), seeded from the clock at every set-up.
class FuenteAleatoria
{
public:
    void sembrar(std::uint64_t semilla);
    // Never returns 1.0: the draw takes 24 random bits, the whole precision
    // of a float, so the largest value is 1 - 2^-24.
    float sacar();

private:
    std::mt19937_64 generador;
};

// A seed taken from the clock.
std::uint64_t semillaDelReloj();
