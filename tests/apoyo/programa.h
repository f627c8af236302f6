// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Starts the real program `ejecutable` with Qt's offscreen platform. `como`,
// when given, is a command line that runs it, as another user for example
// ("setpriv --reuid=nobody"), split at its blanks.
void arrancar(QProcess &programa, const QString &ejecutable, const QStringList &argumentos,
              const QString &como = QString());

// Starts the real program `ejecutable` as on a computer with no display at
// all, as over ssh without -X: no X11 or Wayland display is named, and Qt
// is told no platform.
void arrancarSinPantalla(QProcess &programa, const QString &ejecutable, const QStringList &argumentos);

// What /proc tells of a running program.
// The processor time it has used, in seconds; -1 when it is gone.
double cpuDe(qint64 pid);
// Its resident memory, in kB; -1 when it is gone.
qint64 memoriaResidenteKb(qint64 pid);
// It has the device open.
bool tieneAbierto(qint64 pid, const QString &dispositivo);
// Its main thread waits for events: it is back in its event loop.
bool esperaEventos(qint64 pid);
