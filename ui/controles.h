// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>
#include <QTimer>

// Twips are the window's unit for positions: 1440 to the inch, 15 to a
// device-independent pixel. Qt scales those pixels on dense screens, so the
// board picture and the controls keep their places at any density.
constexpr int twipsPorPixel = 15;
int pixelesDeTwips(int twips);

// A command button placed in twips. Left and Top read back exactly what was
// set; the widget stands on the nearest pixel.
class BotonComando : public QPushButton
{
public:
    BotonComando(const QString &caption, int left, int top, int width, int height, QWidget *parent);

    int Left() const { return left; }
    int Top() const { return top; }
    void setLeft(int twips);
    void setTop(int twips);
    bool Visible() const { return !isHidden(); }

protected:
    // Runs after Left or Top has changed.
    virtual void movido() { }
    // Where the widget stands, in pixels, from the spot that Left and Top
    // give; Left and Top still read back what was set.
    void setDesplazamiento(QPoint pixeles);

private:
    void reubicar();

    int left;
    int top;
    int ancho; // twips
    int alto;
    QPoint desplazamiento;
};

// An interval timer that is on or off. Turning it on starts a fresh
// interval; turning it off drops the tick that was due. The window's clock
// drives it, or, with a manual clock, only disparar() does (tests walk the
// tokens tick by tick that way).
class Temporizador : public QObject
{
    Q_OBJECT

public:
    Temporizador(int intervaloMs, bool relojManual, QObject *parent);

    bool Enabled() const { return activo; }
    void setEnabled(bool encender);
    int Interval() const { return reloj.interval(); }
    // Changes every time the timer is turned on: a tick that waited in the
    // window's queue belongs to the run in which it ticked.
    quint64 vuelta() const { return vueltas; }

    // The interval elapses now: one tick, when the timer is on.
    void disparar();

signals:
    void Timer();

private:
    QTimer reloj;
    bool relojManual;
    bool activo = false;
    quint64 vueltas = 0;
};
