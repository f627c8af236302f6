// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

class BotonComando;
class frmSerpientes;

// Where a button stands for the player.
enum class Boton { Oculto, OcultoActivo, Inactivo, Ofrecido };

Boton botonDe(const BotonComando *boton);
QString nombreDe(Boton boton);

// A snapshot of a window: every game number, the board tables, every
// caption, where each button stands and whether it is offered, both timers
// and the port, one "name=value" entry each in a fixed order, so that two
// snapshots compare whole and a failing comparison names what differs.
QStringList fotoDe(const frmSerpientes &w);

// The entries of a snapshot whose names are in `nombres`, in the snapshot's
// order: the part of the window that a test is about.
QStringList soloLasEntradas(const QStringList &foto, const QStringList &nombres);

// One entry as the snapshot writes it, for the snapshots that tests expect.
QString entrada(const QString &nombre, const QString &valor);
QString entrada(const QString &nombre, int valor);
QString entradaDeTexto(const QString &nombre, const QString &texto); // a caption, in quotes
QString entradaDeBoton(const QString &nombre, Boton boton);
