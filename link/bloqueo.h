// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Who holds a serial port, as its lock file (LCK..NAME) tells. Programs
// write it in several forms: the process id as ten ASCII digits and a line
// feed (cu, liblockdev), as a binary number (older programs), or as digits
// followed by a line with the program's name and one with the computer's
// (Qt's serial port). Whatever the form, a lock whose process still runs is
// respected.
//
// The lock folder is writable by every user, so a lock may be anything: it
// is read only when it is a regular file, never through a symbolic link,
// never waiting, and never more than a lock's few bytes.
struct DuenoBloqueo
{
    enum class Estado {
        Libre,       // there is no lock file
        Vivo,        // its process runs on this computer
        Muerto,      // its process no longer runs, is a zombie, or cannot be one: the lock was left behind
        OtroEquipo,  // written on another computer, whose processes cannot be seen
        Ilegible,    // a file, but no process id can be read from it
        NoEsArchivo, // a named pipe, a folder, a device, a symbolic link: no lock that a program wrote
    };

    Estado estado = Estado::Libre;
    qint64 pid = 0;
    QString programa; // the running program's name, else the name the lock gives
    QString equipo;   // the computer the lock names, when it is another
    // What the lock is instead of a lock (NoEsArchivo: "es una carpeta"), or
    // what its content lacks (Ilegible: "está vacío").
    QString defecto;
};

DuenoBloqueo leerBloqueo(const QString &archivo);

// The device's own path: a bare name taken as one under /dev/, as the
// serial port takes it, symbolic links followed, and "//", "/./" and ".."
// taken out, so that every name of one device (a /dev/serial/by-id/ link,
// say) meets the same lock. A device that does not exist keeps its name,
// tidied.
QString rutaReal(const QString &dispositivo);

// The lock file that the serial port takes for `dispositivo` (its real
// path) while it is open (Unix): LCK..NAME in the first usable of the
// system's lock folders (/var/lock on Linux), NAME being the path without
// /dev/ and with '/' as '_'. Empty where no folder can hold it.
QString archivoDeBloqueo(const QString &dispositivo);

// The folder of the lock file is mounted read-only: nobody, the
// administrator included, can remove a lock there.
bool carpetaDeSoloLectura(const QString &archivo);

// The device's own lock: an exclusive flock(), which today's serial tools
// take instead of writing a lock file. Held, on a descriptor of its own,
// until soltar() or the object's end.
class BloqueoDispositivo
{
public:
    BloqueoDispositivo() = default;
    ~BloqueoDispositivo() { soltar(); }
    BloqueoDispositivo(const BloqueoDispositivo &) = delete;
    BloqueoDispositivo &operator=(const BloqueoDispositivo &) = delete;

    // Takes the lock on `dispositivo`. False when another program holds it;
    // `dueno` then says which, where the system tells (pid 0 where not). A
    // device that cannot be opened here is no refusal of the lock: the
    // serial port's own opening reports why.
    bool tomar(const QString &dispositivo, DuenoBloqueo *dueno);
    void soltar();

private:
    int descriptor = -1;
};
