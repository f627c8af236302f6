// SPDX-License-Identifier: GPL-3.0-or-later

#include "imagentablero.h"

#include "game/tablero.h"

#include "controles.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal ladoCelda = qreal(pasoTablero) / twipsPorPixel; // 40 pixels
constexpr qreal pi = 3.14159265358979323846;

const QColor colorLinea(120, 80, 40);
const QColor colorMaderaOscura(105, 60, 22);
const QColor colorMaderaClara(176, 120, 58);

QRectF rejilla()
{
    const QRectF primera = celdaCasilla(92); // top-left cell of the board
    const QRectF ultima = celdaCasilla(1);   // bottom-right cell
    return primera.united(ultima);
}

// Where a snake or a ladder ends in a square: the cell's lower left part,
// which neither the number (top left) nor a token (right) covers.
QPointF extremo(int n)
{
    const QRectF celda = celdaCasilla(n);
    return {celda.left() + 10.5, celda.top() + 26};
}

QColor colorCelda(int n)
{
    const int fila = (n - 1) / casillasPorFila;
    const int columna = int(std::lround((celdaCasilla(n).left() - rejilla().left()) / ladoCelda));
    return (fila + columna) % 2 ? QColor(236, 196, 128) : QColor(250, 236, 190);
}

void pintarCasillas(QPainter &pintor)
{
    pintor.setPen(QPen(colorLinea, 1));
    for (int n = 1; n <= casillas; ++n) {
        const QRectF celda = celdaCasilla(n);
        pintor.fillRect(celda, colorCelda(n));
        pintor.drawRect(celda);
    }
}

// The numbers go last, over the snakes and ladders, each in its cell's top
// left corner on a patch of the cell's colour: above a token standing there
// and clear of every snake's and ladder's end.
void pintarNumeros(QPainter &pintor)
{
    QFont numero = pintor.font();
    // The regular face, as the window's own text: a bold one would be loaded
    // for the picture alone, which shows in the start-up time and memory.
    numero.setPixelSize(11);
    pintor.setFont(numero);
    const QFontMetricsF medidas(numero);
    for (int n = 1; n <= casillas; ++n) {
        const QRectF celda = celdaCasilla(n);
        const QString texto = QString::number(n);
        // The digits' ink from its top, a pixel and a half below the grid line.
        const QRectF tinta = medidas.tightBoundingRect(texto);
        const QPointF base(celda.left() + 2.5 - tinta.left(), celda.top() + 1.5 - tinta.top());
        pintor.setPen(Qt::NoPen);
        QColor fondo = colorCelda(n);
        fondo.setAlpha(225);
        pintor.setBrush(fondo);
        pintor.drawRoundedRect(tinta.translated(base).adjusted(-1.5, -1, 1.5, 1), 2, 2);
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QColor(70, 40, 20));
        pintor.drawText(base, texto);
    }
}

void pintarCajaVacia(QPainter &pintor)
{
    // The top row ends after its ninth square; the rest of it is an empty box
    // that reaches up into the title band.
    const QRectF ultimaCasilla = celdaCasilla(casillas);
    const QRectF caja(ultimaCasilla.right() + 6, 8, rejilla().right() - ultimaCasilla.right() - 6,
                      ultimaCasilla.bottom() - 8);
    pintor.setPen(QPen(colorLinea, 2));
    pintor.setBrush(QColor(255, 250, 235));
    pintor.drawRoundedRect(caja, 6, 6);
    pintor.setBrush(Qt::NoBrush);
}

// A wooden ladder: two rails from the foot square to the top square, with a
// rung at each end and every 8 pixels between.
void pintarEscalera(QPainter &pintor, const Atajo &escalera)
{
    const QLineF eje(extremo(escalera.desde), extremo(escalera.hasta));
    const QLineF normal = eje.normalVector().unitVector();
    const QPointF separacion = (normal.p2() - normal.p1()) * 5.5;
    const int peldanos = std::max(2, int(std::lround(eje.length() / 8)));
    pintor.setPen(QPen(colorMaderaClara, 2.2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i <= peldanos; ++i) {
        const QPointF punto = eje.pointAt(qreal(i) / peldanos);
        pintor.drawLine(punto + separacion, punto - separacion);
    }
    for (const QPointF &lado : {separacion, -separacion}) {
        const QLineF carril = eje.translated(lado);
        pintor.setPen(QPen(colorMaderaOscura, 3.2, Qt::SolidLine, Qt::RoundCap));
        pintor.drawLine(carril);
        pintor.setPen(QPen(colorMaderaClara.lighter(120), 1, Qt::SolidLine, Qt::RoundCap));
        pintor.drawLine(carril);
    }
}

// A snake: a body that winds from the head square to the tail square,
// thinning to a point at the tail, with bands across it, and a head with eyes
// and a forked tongue. Each of the nine has a colour of its own.
void pintarSerpiente(QPainter &pintor, const Atajo &serpiente, int numero)
{
    static const QColor colores[] = {
        QColor(46, 139, 60),  QColor(200, 60, 40), QColor(50, 90, 180),  QColor(140, 60, 160), QColor(215, 130, 20),
        QColor(20, 130, 140), QColor(170, 40, 90), QColor(100, 120, 30), QColor(80, 70, 160),
    };
    const QColor color = colores[numero % 9];
    const QPointF cabeza = extremo(serpiente.desde);
    const QPointF cola = extremo(serpiente.hasta);
    const QLineF eje(cabeza, cola);
    const QPointF haciaCola = (eje.unitVector().p2() - eje.unitVector().p1());
    const QPointF normal(-haciaCola.y(), haciaCola.x());
    const qreal largo = eje.length();
    const int mediasOndas = std::max(2, int(std::lround(largo / 50)));
    const qreal amplitud = std::min(12.0, largo * 0.1);

    // The body's middle line, and its half width along it.
    constexpr int tramos = 48;
    QPolygonF centro;
    for (int i = 0; i <= tramos; ++i) {
        const qreal t = qreal(i) / tramos;
        centro << eje.pointAt(t) + normal * (amplitud * std::sin(pi * mediasOndas * t));
    }
    auto anchura = [](qreal t) { return 4.6 * (1 - t) + 1.3 * t; };
    // Across the body at step i, to each side: half the width plus `borde`.
    auto travesano = [&](int i, qreal borde) {
        const QLineF direccion(centro[std::max(0, i - 1)], centro[std::min(tramos, i + 1)]);
        const QLineF perpendicular = direccion.normalVector().unitVector();
        return (perpendicular.p2() - perpendicular.p1()) * (anchura(qreal(i) / tramos) + borde);
    };
    // The outline is a slightly wider body in a darker colour under the
    // body: two fills cost a fraction of stroking the outline.
    auto silueta = [&](qreal borde) {
        QPolygonF contorno;
        for (int i = 0; i <= tramos; ++i)
            contorno << centro[i] + travesano(i, borde);
        for (int i = tramos; i >= 0; --i)
            contorno << centro[i] - travesano(i, borde);
        return contorno;
    };
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(color.darker(170));
    pintor.drawPolygon(silueta(0.6));
    pintor.setBrush(color);
    pintor.drawPolygon(silueta(0));

    // Bands across the body.
    QList<QLineF> bandas;
    for (int i = 4; i < tramos - 2; i += 3) {
        const QPointF lado = travesano(i, -0.8);
        bandas << QLineF(centro[i] + lado, centro[i] - lado);
    }
    pintor.setPen(QPen(color.darker(135), 1.6, Qt::SolidLine, Qt::FlatCap));
    pintor.drawLines(bandas);

    // The head, pointing away from the body, over the body's start.
    const QLineF inicio(centro[0], centro[2]);
    pintor.save();
    pintor.translate(cabeza);
    pintor.rotate(-inicio.angle() + 180); // x now points out of the head
    pintor.setPen(QPen(QColor(200, 30, 30), 1.1, Qt::SolidLine, Qt::RoundCap));
    pintor.drawLine(QPointF(6, 0), QPointF(11, 0));
    pintor.drawLine(QPointF(11, 0), QPointF(13, -1.8));
    pintor.drawLine(QPointF(11, 0), QPointF(13, 1.8));
    pintor.setPen(QPen(color.darker(170), 1.2));
    pintor.setBrush(color);
    pintor.drawEllipse(QPointF(0, 0), 7.5, 5.8);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::white);
    pintor.drawEllipse(QPointF(2.2, -2.6), 1.9, 1.9);
    pintor.drawEllipse(QPointF(2.2, 2.6), 1.9, 1.9);
    pintor.setBrush(Qt::black);
    pintor.drawEllipse(QPointF(2.8, -2.6), 0.9, 0.9);
    pintor.drawEllipse(QPointF(2.8, 2.6), 0.9, 0.9);
    pintor.restore();
    pintor.setBrush(Qt::NoBrush);
}

void pintarTitulo(QPainter &pintor)
{
    const QRectF banda(0, 0, anchoImagen, rejilla().top() - 4);
    QLinearGradient fondo(banda.topLeft(), banda.bottomLeft());
    fondo.setColorAt(0, QColor(30, 100, 50));
    fondo.setColorAt(1, QColor(20, 70, 35));
    pintor.fillRect(banda, fondo);
    QFont letra = pintor.font();
    letra.setPixelSize(26);
    pintor.setFont(letra);
    pintor.setPen(QColor(255, 240, 180));
    const QRectF texto(rejilla().left(), banda.top(), celdaCasilla(casillas).right() - rejilla().left(),
                       banda.height());
    pintor.drawText(texto, Qt::AlignCenter, QStringLiteral("Serpientes y Escaleras"));
}

} // namespace

QRectF celdaCasilla(int n)
{
    return {esquinaFicha(n) - QPointF(fichaDesdeCeldaX, fichaDesdeCeldaY), QSizeF(ladoCelda, ladoCelda)};
}

QPointF esquinaFicha(int n)
{
    return {qreal(pixelesDeTwips(izquierdaCasilla(n)) - pixelesDeTwips(izquierdaImagen)),
            qreal(pixelesDeTwips(arribaCasilla(n)) - pixelesDeTwips(arribaImagen))};
}

void pintarTablero(QPainter &pintor)
{
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    pintor.fillRect(QRectF(0, 0, anchoImagen, altoImagen), QColor(245, 238, 220));
    pintarTitulo(pintor);
    pintarCasillas(pintor);
    pintor.setPen(QPen(QColor(90, 50, 20), 2));
    pintor.drawRect(rejilla());
    pintarCajaVacia(pintor);
    for (const Atajo &atajo : atajos)
        if (atajo.esEscalera())
            pintarEscalera(pintor, atajo);
    int numero = 0;
    for (const Atajo &atajo : atajos)
        if (!atajo.esEscalera())
            pintarSerpiente(pintor, atajo, numero++);
    pintarNumeros(pintor);
}

QImage imagenTablero(qreal proporcionPixeles)
{
    QImage imagen(QSize(anchoImagen, altoImagen) * proporcionPixeles, QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(proporcionPixeles);
    QPainter pintor(&imagen);
    pintarTablero(pintor);
    return imagen;
}

ImagenTablero::ImagenTablero(QWidget *parent)
    : QWidget(parent)
{
    setGeometry(pixelesDeTwips(izquierdaImagen), pixelesDeTwips(arribaImagen), anchoImagen, altoImagen);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImagenTablero::paintEvent(QPaintEvent *)
{
    // Drawn at the screen's own density, so the picture stays crisp where
    // Qt scales the window. Not kept in a pixmap: that would hold a second
    // copy of the picture in memory for the sake of repaints that, at one
    // token step every half second, cost about a millisecond each.
    QPainter pintor(this);
    pintarTablero(pintor);
}
