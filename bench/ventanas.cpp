// SPDX-License-Identifier: GPL-3.0-or-later

#include "ventanas.h"

#include "medidas.h"

#include <QFile>
#include <QTest>

#include <stdexcept>

namespace {

// Clicks through QTest as a mouse would, so the button's own click handlers run.
void pulsar(QPushButton *boton)
{
    QTest::mouseClick(boton, Qt::LeftButton);
}

} // namespace

Lado &negociar(Lado &a, Lado &b, int tiradaA, int tiradaB)
{
    if (tiradaA == tiradaB)
        throw std::invalid_argument("equal rolls decide nothing");
    // Puts the roll first in A's queue, so A's press rolls it.
    a.tiradas.prepend(tiradaA);
    pulsar(a->cmdturno);
    // B presses only once A's roll has reached it, which keeps the order A then B.
    if (!esperar([&] { return b->estadoTurno == turnoUnaTirada; }, 2000))
        throw std::runtime_error("the first Turno roll did not arrive");
    b.tiradas.prepend(tiradaB);
    pulsar(b->cmdturno);
    if (!esperar([&] { return a->juegoIniciado == 1 && b->juegoIniciado == 1; }, 2000))
        throw std::runtime_error("the second Turno roll did not arrive");
    // The higher roll starts: with the defaults 2 and 1, `a` is returned.
    return tiradaA > tiradaB ? a : b;
}

void terminarPaseo(Temporizador &timer)
{
    // Each `disparar()` runs one tick; more than 20 ticks counts as a walk that does not end.
    for (int tick = 0; timer.Enabled() && tick < 20; ++tick)
        timer.disparar();
    if (timer.Enabled())
        throw std::runtime_error("a walk did not end");
}

void colocarFichas(frmSerpientes &w, int casilla)
{
    w.posFicha1 = Entero16(casilla);
    w.posFicha2 = Entero16(casilla);
}

CableSocat::CableSocat()
{
    socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Each `link=` makes socat put a symbolic link to its pseudo-terminal in the temporary
    // directory.
    socat.start(
        QStringLiteral("socat"),
        {QStringLiteral("pty,raw,echo=0,link=") + extremoA(), QStringLiteral("pty,raw,echo=0,link=") + extremoB()});
    // Waits up to 5 s for both links, since the windows open them by these paths.
    if (!socat.waitForStarted(5000)
        || !QTest::qWaitFor([&] { return QFile::exists(extremoA()) && QFile::exists(extremoB()); }, 5000))
        throw std::runtime_error("socat could not make the cable");
}

CableSocat::~CableSocat()
{
    socat.terminate();
    socat.waitForFinished(2000);
}
