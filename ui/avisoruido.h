// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// What came from the other computer and is no roll, told in the status bar:
// its characters, shown so that a player can read them, and what to do.
// Noise is never taken as a roll, but a roll of the other side may have
// been lost in it, and with only rolls on the line nothing else can tell.
// The notice stays until the next roll arrives or a new game begins.
class AvisoRuido
{
public:
    static constexpr qsizetype maximoMostrado = 24; // characters; the last ones are shown

    // Noise came, `ruido` its characters; `esperaAlOtro`: the game now waits
    // for the other side. Returns the notice, which tells all the noise
    // since the last roll.
    QString llego(const QString &ruido, bool esperaAlOtro);
    // A roll came, or a new game began.
    void quitar();

    bool activo() const { return !aviso.isEmpty(); }
    QString texto() const { return aviso; }

private:
    QString acumulado; // the noise since the last roll, its last characters
    bool cortado = false;
    QString aviso;
};

// Characters as a player can read them in a line of text: blanks, control
// characters and DEL as their pictures (␣, ␀, ␍, ␡), other bytes beyond
// ASCII as their hexadecimal value (‹FF›).
QString textoLegible(const QString &caracteres);
