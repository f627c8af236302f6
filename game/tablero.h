// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "entero16.h"

#include <array>

// The board: 100 squares in a serpentine of seven rows of 13 and a top row
// of 9. Square 1 is at the bottom right; each row starts directly above the
// square that ends the row below it. Positions are a token's top-left corner
// in twips (15 twips to a device-independent pixel).

constexpr int casillas = 100;
constexpr int casillasPorFila = 13;
constexpr int pasoTablero = 600;       // twips from one column or row to the next
constexpr int topeFilaInferior = 5800; // Top of the bottom row
constexpr int izquierdaPrimeraColumna = 600;

// Left of a token standing on square n (1..100).
constexpr int izquierdaCasilla(int n)
{
    const int fila = (n - 1) / casillasPorFila;
    const int columna = (n - 1) % casillasPorFila;
    return fila % 2 == 0 ? izquierdaPrimeraColumna + pasoTablero * (casillasPorFila - 1 - columna)
                         : izquierdaPrimeraColumna + pasoTablero * columna;
}

// Top of a token standing on square n (1..100).
constexpr int arribaCasilla(int n)
{
    return topeFilaInferior - pasoTablero * ((n - 1) / casillasPorFila);
}

// A ladder (up) or a snake (down): landing on `desde` ends the move on `hasta`.
struct Atajo
{
    int desde;
    int hasta;
    constexpr bool esEscalera() const { return hasta > desde; }
};

// clang-format off
constexpr std::array<Atajo, 18> atajos{{
    {11, 39}, {17, 67}, {18, 6},  {19, 45}, {21, 56}, {22, 2},
    {26, 50}, {36, 20}, {43, 84}, {52, 76}, {62, 14}, {70, 92},
    {73, 8},  {74, 100}, {75, 30}, {78, 49}, {88, 40}, {96, 69},
}};
// clang-format on

// The square where a move that lands on n ends.
constexpr int destinoCasilla(int n)
{
    for (const Atajo &atajo : atajos)
        if (atajo.desde == n)
            return atajo.hasta;
    return n;
}

// A board table: 100 16-bit entries indexed by square, 1..100. Every index is
// guarded; an index outside the board is a run-time error.
class TablaCasillas
{
public:
    Entero16 operator()(int casilla) const { return valores[indiceCasilla(casilla) - 1]; }
    Entero16 &operator()(int casilla) { return valores[indiceCasilla(casilla) - 1]; }

private:
    std::array<Entero16, casillas> valores{};
};
