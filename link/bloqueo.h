// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Who holds a serial port, as its lock file (LCK..NAME) tells. Programs
// write it in several forms: the process id as ten ASCII digits and a line
// feed (cu, liblockdev), as a binary number (older programs), or as digits
// followed by a line with the program's name and one with the computer's
// (Qt's serial port). Whatever the form, a lock whose process still runs is
// respected.
struct DuenoBloqueo
{
    enum class Estado {
        Libre,      // there is no lock file
        Vivo,       // its process runs on this computer
        Muerto,     // its process no longer runs: the lock was left behind
        OtroEquipo, // written on another computer, whose processes cannot be seen
        Ilegible,   // no process id can be read from it
    };

    Estado estado = Estado::Libre;
    qint64 pid = 0;
    QString programa; // the running program's name, else the name the lock gives
    QString equipo;   // the computer the lock names, when it is another
};

DuenoBloqueo leerBloqueo(const QString &archivo);
