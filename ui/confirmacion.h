// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

class QWidget;

// Only die rolls travel between the two computers, so a new game or the end
// of the program on one side is never told to the other. Mid-game, that
// other side would take this side's next "Turno" as a move, and the two
// boards would part. While a game is under way (from the first turn-order
// roll pressed or received until a win) the player is asked first; before
// the turn order has begun nothing is lost and nothing is asked. Nor is
// anything lost while no other computer is there: over a network, a game
// needs the other computer connected (a roll pressed before waits for it).
class ConfirmacionPartida
{
public:
    void empezo() { enCurso = true; }
    void termino() { enCurso = false; }
    bool partidaEnCurso() const { return enCurso && (!hayOtroEquipo || hayOtroEquipo()); }

    // Tells whether the other computer is there; without it, it always is
    // (a cable cannot tell).
    void contarCon(std::function<bool()> otroEquipo) { hayOtroEquipo = std::move(otroEquipo); }

    // Whether the new game, the end of the program, or the change of link
    // may go ahead: no game is under way, or the player chose "Aceptar".
    // "Cancelar" is the default answer, and so is closing the box.
    bool permitirNuevo(QWidget *ventana) const;
    bool permitirSalida(QWidget *ventana) const;
    bool permitirCambio(QWidget *ventana) const;

private:
    bool preguntar(QWidget *ventana, const QString &texto) const;

    bool enCurso = false;
    std::function<bool()> hayOtroEquipo;
};

// The questions, as the player reads them.
QString preguntaNuevo();
QString preguntaSalir();
QString preguntaCambio();
