// SPDX-License-Identifier: GPL-3.0-or-later

#include "avisorechazos.h"

#include <cstdio>

// An empty function falls back to printing each line on stderr after a "serpientes: " prefix.
AvisoRechazos::AvisoRechazos(std::function<void(const QString &)> escribir, QObject *parent)
    : QObject(parent)
    , escribir(escribir ? std::move(escribir)
                        : [](const QString &linea) { std::fprintf(stderr, "serpientes: %s\n", qPrintable(linea)); })
{
    silencio.setSingleShot(true);
    silencio.setInterval(intervalo);
    connect(&silencio, &QTimer::timeout, this, &AvisoRechazos::alCumplirse);
}

void AvisoRechazos::rechazada(const QString &texto)
{
    // While the quiet interval runs, refusals are only counted, and just the latest text is kept
    // for the summary.
    if (silencio.isActive()) {
        ++callados;
        ultimo = texto;
        return;
    }
    escribir(texto);
    silencio.start();
}

void AvisoRechazos::alCumplirse()
{
    // Stopping first lets a direct call behave like the single-shot tick.
    silencio.stop();
    if (callados == 0)
        return; // the next refusal is told at once
    escribir(callados == 1 ? QStringLiteral("1 conexión rechazada más; la última: %1").arg(ultimo)
                           : QStringLiteral("%1 conexiones rechazadas más; la última: %2").arg(callados).arg(ultimo));
    callados = 0;
    ultimo.clear();
    // Restarting after a summary keeps lines at least `intervalo` apart. With nothing counted the
    // timer stays off.
    silencio.start();
}
