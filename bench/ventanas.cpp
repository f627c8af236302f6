#include "ventanas.h"

#include "medidas.h"

#include <QFile>
#include <QTest>

#include <stdexcept>

namespace {

void pulsar(QPushButton *boton)
{
    QTest::mouseClick(boton, Qt::LeftButton);
}

} // namespace

Lado &negociar(Lado &a, Lado &b)
{
    for (int intento = 0; intento < 20; ++intento) {
        pulsar(a->cmdturno);
        if (!esperar([&] { return b->estadoTurno == 1; }, 2000))
            throw std::runtime_error("the first Turno roll did not arrive");
        pulsar(b->cmdturno);
        if (!esperar([&] { return !a->Label2->text().isEmpty() && !b->Label2->text().isEmpty(); }, 2000))
            throw std::runtime_error("the second Turno roll did not arrive");
        if (a->juegoIniciado == 1 && b->juegoIniciado == 1)
            return a->cmdTirar1->isEnabled() ? a : b;
        a->Label2->clear();
        b->Label2->clear();
    }
    throw std::runtime_error("twenty ties in a row");
}

void ponerEnJuego(Lado &lado, bool tira)
{
    frmSerpientes &w = *lado.w;
    w.cmdturno->setEnabled(false);
    w.cmdturno->setVisible(false);
    w.estadoTurno = 4;
    w.juegoIniciado = 1;
    w.cmdTirar1->setVisible(tira);
    w.cmdTirar1->setEnabled(tira);
}

void terminarPaseo(Temporizador &timer)
{
    for (int tick = 0; timer.Enabled() && tick < 20; ++tick)
        timer.disparar();
    if (timer.Enabled())
        throw std::runtime_error("a walk did not end");
}

void colocarFichas(frmSerpientes &w, int casilla)
{
    w.posFicha1 = Entero16(casilla);
    w.posFicha2 = Entero16(casilla);
    w.direccion = 1;
}

CableSocat::CableSocat()
{
    socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + extremoA(),
                                          QStringLiteral("pty,raw,echo=0,link=") + extremoB()});
    if (!socat.waitForStarted(5000)
        || !QTest::qWaitFor([&] { return QFile::exists(extremoA()) && QFile::exists(extremoB()); }, 5000))
        throw std::runtime_error("socat could not make the cable");
}

CableSocat::~CableSocat()
{
    socat.terminate();
    socat.waitForFinished(2000);
}
