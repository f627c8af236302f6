// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/eleccionenlace.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The program ends before any window opens: --help and --version, a wrong
// command line, no display. The text goes to stdout when the status is 0,
// to stderr otherwise.
struct SalidaTemprana
{
    QString texto;
    int codigo = 0;
};

// --choose: the player chooses the link in the start dialog.
struct EleccionEnDialogo
{
};

// A command line read: the link it chooses, that the dialog is to ask for
// it, or why the program ends here.
using LineaOrdenes = std::variant<EleccionEnlace, SalidaTemprana, EleccionEnDialogo>;

// Reads the program's arguments (the program's name first). Qt's own
// window-system options (-geometry +0+0, -style fusion, -reverse, ...) are
// left to Qt and are no error.
LineaOrdenes leerLineaOrdenes(const QStringList &argumentos);

// The link goes across the internet, through the module of that game.
bool esPorInternet(const EleccionEnlace &eleccion);
// Across the internet through a relay: reads the relay's password (see
// leerClaveTurn) into `eleccion`; why the program ends when it cannot.
std::optional<SalidaTemprana> pedirClaveTurn(EleccionEnlace &eleccion);
// Across the internet, why the program cannot play so (the module is
// missing or refuses this program); nothing when it can, or when the link
// goes another way. Loads the module.
std::optional<SalidaTemprana> faltaModuloInternet(const EleccionEnlace &eleccion);

// The window system can be reached: a display is named, or Qt is told which
// platform to use. Without one, Qt would abort when the application starts.
bool hayPantalla(int argc, char *argv[]);
// Why no window can open without one, and what to do.
SalidaTemprana faltaPantalla();

// Writes the text where it belongs; returns the exit status.
int salirAntes(const SalidaTemprana &salida);
