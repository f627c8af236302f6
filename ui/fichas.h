// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "controles.h"

#include <QColor>

// A token: a command button drawn in a colour of its own, with its digit
// in white, whatever the desktop's theme, so that the two tokens tell
// apart at a glance and read the same on light and dark desktops.
//
// Both tokens on one square would stand on one spot, the second covering
// the first. Paired, they stand side by side instead: the token placed on
// the left steps one button's width and a pixel to the left, which keeps
// both inside the square's cell. A token alone stands on its spot.
class BotonFicha : public BotonComando
{
public:
    BotonFicha(const QString &caption, int left, int top, int width, int height, QColor relleno, QWidget *parent);

    QColor colorRelleno() const { return relleno; }
    QColor colorLetra() const { return Qt::white; }

    // `izquierda` and `derecha` share a spot side by side, in that order.
    static void emparejar(BotonFicha *izquierda, BotonFicha *derecha);

protected:
    void movido() override;
    void paintEvent(QPaintEvent *evento) override;

private:
    static void acomodar(BotonFicha *izquierda, BotonFicha *derecha);

    QColor relleno;
    BotonFicha *pareja = nullptr;
    bool vaALaIzquierda = false;
};

// The tokens' colours: this player's token (1) blue, the other's (2) red.
QColor colorFichaPropia();
QColor colorFichaAjena();
