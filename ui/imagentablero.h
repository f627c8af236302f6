// SPDX-License-Identifier: GPL-3.0-or-later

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

// A token on a square stands this far, in picture pixels, from the top-left
// corner of the square's cell (the middle of its grid lines): in its upper
// right quarter, the whole 17 x 25 pixel button inside the cell with a pixel
// or two of the cell's colour around it, below the square's number and
// right of the ends of a snake or a ladder. The half pixels put the grid
// lines on whole pixels, so that they stay sharp.
constexpr qreal fichaDesdeCeldaX = 20.5;
constexpr qreal fichaDesdeCeldaY = 10.5;

// The cell of square n (1..100), in picture pixels, from the middle of its
// grid lines on one side to the middle on the other.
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
