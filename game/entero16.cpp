// SPDX-License-Identifier: GPL-3.0-or-later

#include "entero16.h"

#include "errorejecucion.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {
constexpr int minimo16 = std::numeric_limits<Entero16>::min();
constexpr int maximo16 = std::numeric_limits<Entero16>::max();

[[noreturn]] void desbordamiento()
{
    throw ErrorEjecucion("Desbordamiento: un número del juego salió del intervalo -32768..32767.");
}
} // namespace

Entero16 sumar16(int a, int b)
{
    const long suma = long(a) + long(b);
    if (suma < minimo16 || suma > maximo16)
        desbordamiento();
    return Entero16(suma);
}

Entero16 redondear16(double valor)
{
    if (!std::isfinite(valor))
        desbordamiento();
    // std::nearbyint rounds in the current mode; the default mode is to
    // nearest with ties to even, which is the rule the game needs.
    const double redondeado = std::nearbyint(valor);
    if (redondeado < minimo16 || redondeado > maximo16)
        desbordamiento();
    return Entero16(redondeado);
}

int indiceCasilla(int n)
{
    if (n < 1 || n > 100)
        throw ErrorEjecucion("Subíndice fuera del intervalo: la casilla " + std::to_string(n)
                             + " no está entre 1 y 100.");
    return n;
}
