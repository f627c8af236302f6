// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QCoreApplication;

// Qt's own texts in Spanish, as the game's: the standard buttons of the
// message boxes read "Aceptar" and "Cancelar". Loads Qt's Spanish
// translation from Qt's translations folder, whatever the system's language.
// False when it is not installed: the game then works with Qt's English
// texts.
bool traducirTextosDeQt(QCoreApplication &aplicacion);
