// SPDX-License-Identifier: GPL-3.0-or-later

#include "dado.h"

#include <chrono>

Entero16 valorDado(float r)
{
    constexpr float cinco = 5.0f;
    constexpr float uno = 1.0f;
    // Worked: r = 0.5 gives exactly 3.5, which goes to the even 4; r = 0.25 gives 2.25, so 2; r =
    // 0.75 gives 4.75, so 5.
    return redondear16(double(r) * double(cinco) + double(uno));
}

bool esTiradaDeDado(Entero16 numero)
{
    return numero >= 1 && numero <= 6;
}

QString textoTirada(Entero16 valor)
{
    // The number's plain text keeps one place in front for its sign.
    return valor < 0 ? QString::number(valor) : QLatin1Char(' ') + QString::number(valor);
}

void FuenteAleatoria::sembrar(std::uint64_t semilla)
{
    generador.seed(semilla);
}

float FuenteAleatoria::sacar()
{
    constexpr int bits = 24;
    // Every integer below 2^24 fits a float exactly, so the division rounds nothing and the draws
    // are evenly spaced 2^-24 apart.
    std::uniform_int_distribution<std::uint32_t> mantisa(0, (1u << bits) - 1);
    return float(mantisa(generador)) / float(1u << bits);
}

std::uint64_t semillaDelReloj()
{
    return std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
}
