// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>

// The draw that the die reads as `tirada`, 1 to 6: (tirada - 1) / 5 for 1 to
// 5, each a hair above its whole value once times five, and 0.95 for 6, well
// inside the half that rounds to 6. Tests choose a window's rolls with it.
inline float sorteoDeTirada(int tirada)
{
    constexpr float sorteos[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 0.95f};
    if (tirada < 1 || tirada > 6)
        throw std::invalid_argument("a die rolls 1 to 6");
    return sorteos[tirada - 1];
}
