// SPDX-License-Identifier: GPL-3.0-or-later

#include "fichas.h"

#include <QPainter>

// Draws a token button in its own fill colour, darker while pressed, with a bold white caption and
// a dotted ring when focused. It also keeps two paired tokens side by side: emparejar links each
// token to the other, and every move of either one runs acomodar again for the pair.
QColor colorFichaPropia()
{
    return QColor(24, 98, 204);
}

QColor colorFichaAjena()
{
    return QColor(196, 36, 48);
}

BotonFicha::BotonFicha(const QString &caption, int left, int top, int width, int height, QColor relleno,
                       QWidget *parent)
    : BotonComando(caption, left, top, width, height, parent)
    , relleno(relleno)
{
}

void BotonFicha::emparejar(BotonFicha *izquierda, BotonFicha *derecha)
{
    izquierda->pareja = derecha;
    izquierda->vaALaIzquierda = true;
    derecha->pareja = izquierda;
    derecha->vaALaIzquierda = false;
    acomodar(izquierda, derecha);
}

void BotonFicha::movido()
{
    // An unpaired token keeps whatever offset it has.
    if (!pareja)
        return;
    if (vaALaIzquierda)
        acomodar(this, pareja);
    else
        acomodar(pareja, this);
}

void BotonFicha::acomodar(BotonFicha *izquierda, BotonFicha *derecha)
{
    // The offset applies only while both tokens share exactly the same Left and Top. For example,
    // a width of 20 gives the left token an offset of (-21, 0).
    const bool juntas = izquierda->Left() == derecha->Left() && izquierda->Top() == derecha->Top();
    izquierda->setDesplazamiento(juntas ? QPoint(-(izquierda->width() + 1), 0) : QPoint());
    derecha->setDesplazamiento(QPoint());
}

void BotonFicha::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel pen inside the widget.
    const QRectF borde = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    pintor.setPen(QPen(relleno.darker(170), 1));
    pintor.setBrush(isDown() ? relleno.darker(120) : relleno);
    pintor.drawRoundedRect(borde, 3, 3);
    QFont cifra = font();
    cifra.setBold(true);
    pintor.setFont(cifra);
    pintor.setPen(colorLetra());
    pintor.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        pintor.setPen(QPen(colorLetra(), 1, Qt::DotLine));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawRoundedRect(borde.adjusted(2, 2, -2, -2), 2, 2);
    }
}
