// SPDX-License-Identifier: GPL-3.0-or-later

#include "estadojuego.h"

void llenarTablas(GameState &estado)
{
    // Three separate passes keep the order coordX, then coordY, then destino; each write goes
    // through the guarded accessor.
    for (int n = 1; n <= casillas; ++n)
        estado.coordX(n) = Entero16(izquierdaCasilla(n));
    for (int n = 1; n <= casillas; ++n)
        estado.coordY(n) = Entero16(arribaCasilla(n));
    for (int n = 1; n <= casillas; ++n)
        estado.destino(n) = Entero16(destinoCasilla(n));
}
