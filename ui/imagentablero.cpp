#include "imagentablero.h"

#include "../game/tablero.h"
#include "controles.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal ladoCelda = qreal(pasoTablero) / twipsPorPixel; // 40 pixels

qreal pixelX(int twips)
{
    return qreal(twips - izquierdaImagen) / twipsPorPixel;
}

qreal pixelY(int twips)
{
    return qreal(twips - arribaImagen) / twipsPorPixel;
}

QRectF rejilla()
{
    const QRectF primera = celdaCasilla(92); // top-left cell of the board
    const QRectF ultima = celdaCasilla(1);   // bottom-right cell
    return primera.united(ultima);
}

QPointF centro(int n)
{
    const QRectF celda = celdaCasilla(n);
    // The left part of a cell stays clear of a token standing on it.
    return {celda.left() + celda.width() * 0.4, celda.center().y()};
}

QColor colorCelda(int n)
{
    const int fila = (n - 1) / casillasPorFila;
    const int columna = int(std::lround((celdaCasilla(n).left() - rejilla().left()) / ladoCelda));
    return (fila + columna) % 2 ? QColor(236, 196, 128) : QColor(250, 236, 190);
}

void pintarCasillas(QPainter &pintor)
{
    for (int n = 1; n <= casillas; ++n) {
        const QRectF celda = celdaCasilla(n);
        pintor.fillRect(celda, colorCelda(n));
        pintor.setPen(QPen(QColor(120, 80, 40), 1));
        pintor.drawRect(celda);
    }
}

// The numbers go over the snakes and ladders, each on a patch of its cell's
// colour, so that none is hidden by a body or a rail that crosses it.
void pintarNumeros(QPainter &pintor)
{
    QFont numero = pintor.font();
    // The regular face, as the window's own text: a bold one would be loaded
    // for the picture alone, which shows in the start-up time and memory.
    numero.setPixelSize(11);
    pintor.setFont(numero);
    for (int n = 1; n <= casillas; ++n) {
        const QRectF sitio = celdaCasilla(n).adjusted(2, 0, 0, -1);
        const QString texto = QString::number(n);
        QColor fondo = colorCelda(n);
        fondo.setAlpha(220);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(fondo);
        const QRectF letras = pintor.boundingRect(sitio, Qt::AlignLeft | Qt::AlignBottom, texto);
        pintor.drawRoundedRect(letras.adjusted(-1.5, 1, 1.5, 0), 2, 2);
        pintor.setBrush(Qt::NoBrush);
        pintor.setPen(QColor(70, 40, 20));
        pintor.drawText(sitio, Qt::AlignLeft | Qt::AlignBottom, texto);
    }
}

void pintarCajaVacia(QPainter &pintor)
{
    // The top row ends after its ninth square; the rest of it is an empty box
    // that reaches up into the title band.
    const QRectF ultimaCasilla = celdaCasilla(casillas);
    const QRectF caja(ultimaCasilla.right() + 6, 8, rejilla().right() - ultimaCasilla.right() - 6,
                      ultimaCasilla.bottom() - 8);
    pintor.setPen(QPen(QColor(120, 80, 40), 2));
    pintor.setBrush(QColor(255, 250, 235));
    pintor.drawRoundedRect(caja, 6, 6);
    pintor.setBrush(Qt::NoBrush);
}

void pintarEscalera(QPainter &pintor, const Atajo &escalera)
{
    const QLineF eje(centro(escalera.desde), centro(escalera.hasta));
    QLineF normal = eje.normalVector().unitVector();
    const QPointF separacion = (normal.p2() - normal.p1()) * 5.5;
    pintor.setPen(QPen(QColor(110, 62, 20), 3, Qt::SolidLine, Qt::RoundCap));
    pintor.drawLine(eje.translated(separacion));
    pintor.drawLine(eje.translated(-separacion));
    const int peldanos = std::max(2, int(eje.length() / 10));
    pintor.setPen(QPen(QColor(150, 95, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i < peldanos; ++i) {
        const QPointF punto = eje.pointAt(qreal(i) / peldanos);
        pintor.drawLine(punto + separacion, punto - separacion);
    }
}

void pintarSerpiente(QPainter &pintor, const Atajo &serpiente, int numero)
{
    static const QColor colores[] = {QColor(40, 140, 60), QColor(190, 60, 40), QColor(60, 90, 170),
                                     QColor(130, 60, 150)};
    const QColor color = colores[numero % 4];
    const QPointF cabeza = centro(serpiente.desde);
    const QPointF cola = centro(serpiente.hasta);
    const QLineF eje(cabeza, cola);
    const QLineF normal = eje.normalVector().unitVector();
    const QPointF curva = (normal.p2() - normal.p1()) * std::min(30.0, eje.length() * 0.22);

    QPainterPath cuerpo(cabeza);
    cuerpo.cubicTo(eje.pointAt(0.33) + curva, eje.pointAt(0.66) - curva, cola);
    pintor.setPen(QPen(color.darker(160), 9, Qt::SolidLine, Qt::RoundCap));
    pintor.drawPath(cuerpo);
    pintor.setPen(QPen(color, 6, Qt::SolidLine, Qt::RoundCap));
    pintor.drawPath(cuerpo);

    pintor.setPen(QPen(color.darker(160), 1.5));
    pintor.setBrush(color);
    pintor.drawEllipse(cabeza, 7, 6);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::white);
    pintor.drawEllipse(cabeza + QPointF(-2.5, -2), 1.8, 1.8);
    pintor.drawEllipse(cabeza + QPointF(2.5, -2), 1.8, 1.8);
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
    return {pixelX(izquierdaCasilla(n) - margenFichaIzquierda), pixelY(arribaCasilla(n) - margenFichaArriba),
            ladoCelda, ladoCelda};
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
