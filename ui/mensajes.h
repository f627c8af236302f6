// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <exception>

class ErrorRed;
struct SucesoEnlace;
struct DuenoBloqueo;
class ErrorEnlacePerdido;
class ErrorPuerto;

// The texts of the window's message boxes that are not fixed by the game.

// The port could not be opened: which device, why, which serial ports exist
// and how to choose one.
QString mensajeErrorPuerto(const QString &dispositivo, QSerialPort::SerialPortError codigo, const QString &razon,
                           const QStringList &puertosExistentes);

// The port's lock file was left by a program that no longer runs, and this
// user may not remove it: which file, and how to remove it; or, in a
// read-only lock folder, that nobody can.
QString mensajeBloqueoAbandonado(const QString &dispositivo, const QString &archivo, bool soloLectura = false);

// The port's lock file names no process: it is empty or holds no process
// id, or it is something else than a file (a named pipe, a folder, a link).
QString mensajeBloqueoInvalido(const QString &dispositivo, const QString &archivo, const DuenoBloqueo &dueno,
                               bool soloLectura, const QStringList &puertosExistentes);

// Another program holds the device's own lock (flock): who, where the
// system tells, and what to do.
QString mensajeDispositivoBloqueado(const QString &dispositivo, const DuenoBloqueo &dueno,
                                    const QStringList &puertosExistentes);

// The port's lock file names a program that holds it, on this computer or
// on another: who, and what to do.
QString mensajePuertoAjeno(const QString &dispositivo, const QString &archivo, const DuenoBloqueo &dueno,
                           const QStringList &puertosExistentes);

// The port could not be opened, whatever the reason: the message of the
// lock that refused it, or of the device.
QString mensajePuerto(const ErrorPuerto &error, const QStringList &puertosExistentes);

// The link failed while the game ran.
QString mensajeFalloEnlace(const QString &dispositivo);
// The network connection to the other computer was lost while the game ran.
QString mensajeFalloConexion(const QString &otroEquipo);
// The other computer closed the connection before anything came from it:
// it plays with a third computer, or its program was closed.
QString mensajeCierreAntesDeEmpezar(const QString &otroEquipo);
// The lost link's report: the cable's, the connection's, or the one closed
// before the game began.
QString mensajeEnlacePerdido(const ErrorEnlacePerdido &perdido);
// The other computer left after it had played; this one waits for the next.
QString mensajeOtroEquipoSeFue(const QString &otroEquipo);
// The network link could not be set up: why, and what to do.
QString mensajeErrorRed(const ErrorRed &error);

// Who reads the status bar: a player who started the game from a terminal,
// who types commands, or one who started it from the start dialog, where
// the link is chosen.
enum class LectorDeSucesos { LineaDeOrdenes, Dialogo };

// What the link did, for the status bar: where the game waits for the
// other computer and what to do there, with whom it plays, a connection
// turned away, ...
QString textoSuceso(const SucesoEnlace &suceso, LectorDeSucesos lector = LectorDeSucesos::LineaDeOrdenes);

// The error is the link's: its port or connection could not open, or was
// lost.
bool esFalloDelEnlace(const std::exception &error);
// Why the link failed, in a few lines for the start dialog, where the
// player chooses again.
QString razonParaElDialogo(const std::exception &error);

// Any other run-time error.
QString mensajeErrorEjecucion(const QString &detalle);

// A message as the error box shows it, in rich text: each line that begins
// with two blanks is a command or a path, shown on its own and never broken
// across lines (a box would break "--port /dev/ttyUSB0" after a slash).
QString htmlDeMensaje(const QString &texto);
