// SPDX-License-Identifier: GPL-3.0-or-later

#include "confirmacion.h"

#include "mensajes.h"

#include <QMessageBox>
#include <QWidget>

QString preguntaNuevo()
{
    // Only this question says the game ends on this computer alone. Leaving and changing the link
    // say it ends on both.
    return QStringLiteral(
        "Hay una partida en curso. Si empieza una nueva, la partida en curso termina en este equipo.\n\n"
        "El otro jugador tiene que elegir también «Nuevo» antes de que nadie tire el dado.\n\n"
        "¿Empezar una partida nueva?");
}

QString preguntaSalir()
{
    return QStringLiteral(
        "Hay una partida en curso. Si sale, la partida termina en este equipo y también en el otro: "
        "el otro jugador tiene que elegir «Nuevo» antes de que nadie tire el dado.\n\n"
        "¿Salir del juego?");
}

QString preguntaCambio()
{
    return QStringLiteral(
        "Hay una partida en curso. Si cambia la conexión, la partida termina en este equipo y también en el otro: "
        "el otro jugador tiene que elegir «Nuevo» antes de que nadie tire el dado.\n\n"
        "¿Cambiar la conexión?");
}

bool ConfirmacionPartida::permitirNuevo(QWidget *ventana) const
{
    // With no game under way the answer is yes and no box is shown.
    return !partidaEnCurso() || preguntar(ventana, preguntaNuevo());
}

bool ConfirmacionPartida::permitirSalida(QWidget *ventana) const
{
    return !partidaEnCurso() || preguntar(ventana, preguntaSalir());
}

bool ConfirmacionPartida::permitirCambio(QWidget *ventana) const
{
    return !partidaEnCurso() || preguntar(ventana, preguntaCambio());
}

bool ConfirmacionPartida::preguntar(QWidget *ventana, const QString &texto) const
{
    // The box is built with an empty text, and `ponerMensaje` sets it afterwards.
    QMessageBox caja(QMessageBox::Question, tituloAplicacion(), QString(), QMessageBox::Ok | QMessageBox::Cancel,
                     ventana);
    ponerMensaje(caja, texto);
    // A stray Enter or Escape keeps the game.
    caja.setDefaultButton(QMessageBox::Cancel);
    // Whether the window was active is read before the box opens, because the modal box takes
    // activation while it is open.
    const bool activa = ventana && ventana->isActiveWindow();
    // `exec` blocks until the box closes. Any result other than Ok, including closing the box,
    // counts as a refusal.
    const bool aceptada = caja.exec() == QMessageBox::Ok;
    // The keyboard goes back to the window, to the button the game offers,
    // also where the window system leaves that to the program.
    if (activa)
        ventana->activateWindow();
    return aceptada;
}
