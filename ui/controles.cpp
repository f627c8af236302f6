// SPDX-License-Identifier: GPL-3.0-or-later

#include "controles.h"

#include <cmath>

int pixelesDeTwips(int twips)
{
    // Twips are converted by dividing by `twipsPorPixel` and rounding to the nearest pixel, halves
    // away from zero.
    return int(std::lround(double(twips) / twipsPorPixel));
}

BotonComando::BotonComando(const QString &caption, int left, int top, int width, int height, QWidget *parent)
    : QPushButton(caption, parent)
    , left(left)
    , top(top)
    , ancho(width)
    , alto(height)
{
    // The button never becomes the dialog's default, not even while it has focus.
    setAutoDefault(false);
    setDefault(false);
    reubicar();
}

void BotonComando::setLeft(int twips)
{
    left = twips;
    reubicar();
    // `movido` is called only after the new geometry is set, and only for these two setters; a
    // change of offset does not call it.
    movido();
}

void BotonComando::setTop(int twips)
{
    top = twips;
    reubicar();
    movido();
}

void BotonComando::setDesplazamiento(QPoint pixeles)
{
    // An unchanged offset returns early and skips a needless `setGeometry`.
    if (pixeles == desplazamiento)
        return;
    desplazamiento = pixeles;
    reubicar();
}

void BotonComando::reubicar()
{
    // The pixel offset is added after conversion, so it is never rounded together with the twips.
    setGeometry(QRect(QPoint(pixelesDeTwips(left), pixelesDeTwips(top)) + desplazamiento,
                      QSize(pixelesDeTwips(ancho), pixelesDeTwips(alto))));
}

Temporizador::Temporizador(int intervaloMs, bool relojManual, QObject *parent)
    : QObject(parent)
    , relojManual(relojManual)
{
    // Precise timers, so that both computers walk a move in step.
    reloj.setTimerType(Qt::PreciseTimer);
    reloj.setInterval(intervaloMs);
    connect(&reloj, &QTimer::timeout, this, &Temporizador::disparar);
}

void Temporizador::setEnabled(bool encender)
{
    // A repeated call with the same state is ignored, so `vueltas` counts only switches from off
    // to on.
    if (encender == activo)
        return;
    activo = encender;
    if (activo) {
        ++vueltas;
        // With a manual clock the timer is never started, and ticks come only from direct calls to
        // `disparar`.
        if (!relojManual)
            reloj.start();
    } else {
        reloj.stop();
    }
}

void Temporizador::disparar()
{
    // A tick that arrives after the timer was switched off emits nothing.
    if (activo)
        emit Timer();
}
