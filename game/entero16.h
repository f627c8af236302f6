// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

// Every game number is a 16-bit signed integer. These helpers do the
// arithmetic the game needs and throw ErrorEjecucion instead of wrapping.

using Entero16 = std::int16_t;

// a + b, or a run-time error when the sum leaves -32768..32767.
Entero16 sumar16(int a, int b);

// A real number rounded to the nearest integer, halfway values going to the
// even one; a result outside the 16-bit range is an overflow error.
Entero16 redondear16(double valor);

// A square used as a table index: n itself when it lies in 1..100,
// otherwise a run-time error.
int indiceCasilla(int n);
