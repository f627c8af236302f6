// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The texts of the "Ayuda" menu, "Instrucciones" and "A cerca de...": lines
// joined by CR LF.
QString textoInstrucciones();
QString textoAcercaDe();
