// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "link/eleccionenlace.h"
#include "ui/frmserpientes.h"

#include <QString>

#include <functional>
#include <optional>

class DialogoInicio;

// The window's options for a chosen link. Across the internet, the codes
// go through the terminal.
OpcionesVentana opcionesVentana(const EleccionEnlace &eleccion);

// Runs the game window with `opciones`: loads it, shows it, and runs the
// event loop until the program ends; the exit status. While it runs,
// `cerrar` closes the window without asking (a signal to end). `alAbrir`
// sees the window loaded, before it shows. A window that ended to go back
// to the start dialog leaves in `vuelta` why (empty when the player chose
// to change the link).
int jugar(const OpcionesVentana &opciones, std::function<void()> &cerrar,
          const std::function<void(frmSerpientes &)> &alAbrir = {}, std::optional<QString> *vuelta = nullptr);

// How the start goes with the dialog: how the dialog waits for the player
// (QDialog::exec by default, which gives QDialog::Accepted for "Jugar"),
// and what sees the window as it opens (nothing by default). Tests play
// the player here.
struct PasosInicio
{
    std::function<int(DialogoInicio &)> preguntar;
    std::function<void(frmSerpientes &)> alAbrir;
};

// The window's options for the link chosen in `dialogo`, once accepted: a
// window with a way back to it, and across the internet the transport that
// the dialog connected.
OpcionesVentana opcionesDelDialogo(DialogoInicio &dialogo);

// The start dialog, then the game window with the link chosen there,
// exactly as the command line would start it. When that link cannot open,
// or fails later, the dialog comes back with the reason and the choice
// kept; so it does, with no reason, when the player chooses "Cambiar
// conexión…" in the window. "Salir" ends with status 0; otherwise the
// window's exit status. `cerrar` closes whichever shows, without asking.
int elegirYJugar(std::function<void()> &cerrar, const PasosInicio &pasos = {});
