// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <exception>

class ErrorRed;
class QMessageBox;
struct SucesoEnlace;

// The texts of the window's message boxes that are not fixed by the game,
// the title that captions them, and how a box shows its text.

// The title of the game, which captions its message boxes.
QString tituloAplicacion();

// The port could not be opened: which device, why, which serial ports exist
// and how to choose one.
QString mensajeErrorPuerto(const QString &dispositivo, QSerialPort::SerialPortError codigo, const QString &razon,
                           const QStringList &puertosExistentes);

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

// What the player is told of an error that ends the window, whatever it is:
// a port or a connection that could not open, a link lost, any other
// run-time error.
struct InformeDeFallo
{
    QString caja;  // the error box's text
    QString razon; // why, in a few lines, for the start dialog, where the player chooses again
    // The error is the link's (its port or connection could not open, or
    // was lost): a window opened from the start dialog goes back to it.
    bool vuelveAlDialogo = false;
};
InformeDeFallo informeDeFallo(const std::exception &error);

// A message as the error box shows it, in rich text: each line that begins
// with two blanks is a command or a path, shown on its own and never broken
// across lines (a box would break "--port /dev/ttyUSB0" after a slash).
QString htmlDeMensaje(const QString &texto);

// Puts `texto` into `caja` as the game shows every message: lines ended by
// CR LF as by LF, an error's commands and paths each kept whole on a line of
// its own (htmlDeMensaje), any other text as it is, blanks included; the
// text as written in the box's property "textoOriginal", and "Cancelar",
// where the box has it, as the answer of Escape and of closing the box.
void ponerMensaje(QMessageBox &caja, const QString &texto);
