#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

// The board picture: 571 x 400 pixels whose top-left corner stands at Left
// -120, Top 720 twips of the client area. Everything on it is drawn from the
// board's own layout and its snakes and ladders, so it cannot disagree with
// the squares where the tokens walk.

constexpr int anchoImagen = 571;
constexpr int altoImagen = 400;
constexpr int izquierdaImagen = -120; // twips
constexpr int arribaImagen = 720;     // twips

// A token on a square stands this far, in twips, from the top-left corner of
// the square's cell: in its upper right quarter, so that it covers the
// cell's right part and leaves its number in view.
constexpr int margenFichaIzquierda = 390;
constexpr int margenFichaArriba = 145;

// The cell of square n (1..100), in picture pixels.
QRectF celdaCasilla(int n);
// Where the top-left corner of a token standing on square n falls, in
// picture pixels, with the button on the pixel where the window puts it.
QPointF esquinaFicha(int n);

// Draws the board on a painter set to picture pixels.
void pintarTablero(QPainter &pintor);
// The picture rendered at a device pixel ratio (2 for a dense screen).
QImage imagenTablero(qreal proporcionPixeles);

class ImagenTablero : public QWidget
{
public:
    explicit ImagenTablero(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *evento) override;
};
