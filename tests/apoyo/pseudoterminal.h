// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cable.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// The line settings of a pseudo-terminal as the system holds them: the
// termios flags and both speeds as numbers (custom rates included).
struct LineaPty
{
    quint32 cflag = 0;
    quint32 iflag = 0;
    quint32 baudiosEntrada = 0;
    quint32 baudiosSalida = 0;
    bool operator==(const LineaPty &otra) const
    {
        return cflag == otra.cflag && iflag == otra.iflag && baudiosEntrada == otra.baudiosEntrada
            && baudiosSalida == otra.baudiosSalida;
    }
};

// One real pseudo-terminal. The program under test opens dispositivo() as
// its serial port; the test holds the master, the far end of the cable.
class Pseudoterminal
{
public:
    Pseudoterminal();
    ~Pseudoterminal();
    Pseudoterminal(const Pseudoterminal &) = delete;
    Pseudoterminal &operator=(const Pseudoterminal &) = delete;

    QString dispositivo() const { return nombre; }
    int maestro() const { return fd; }
    // What the program's end of the line is set to, read from the device.
    LineaPty linea() const;

    // Sends bytes to the program.
    void escribir(const QByteArray &bytes);
    // What the program has sent and the test has not read yet.
    QByteArray leer();
    // Reads, processing events, until `cuantos` bytes came or `ms` passed.
    QByteArray leerHasta(int cuantos, int ms = 2000);
    // The far end goes away: the cable is unplugged.
    void cerrar();

private:
    int fd = -1;
    QString nombre;
};

// A virtual null-modem cable: two pseudo-terminals whose masters the test
// joins. Automatic, it carries bytes across as soon as they are sent;
// otherwise they wait until pasar() carries them, in the chunks that
// `trocear` chooses (all at once by default).
class CableVirtual
    : public QObject
    , public Cable
{
public:
    explicit CableVirtual(bool automatico = false);
    ~CableVirtual() override;

    QString extremoA() const { return a.dispositivo(); }
    QString extremoB() const { return b.dispositivo(); }
    OpcionesVentana extremoDeA() const override;
    OpcionesVentana extremoDeB() const override;

    using Cable::pasar;
    int pasar(qsizetype maximo) override;
    void llegaAB(const QByteArray &bytes) override { b.escribir(bytes); }

    Pseudoterminal a;
    Pseudoterminal b;

private:
    int llevar(Pseudoterminal &desde, Pseudoterminal &hacia, QByteArray &registro, QByteArray &enCamino,
               qsizetype maximo);
    QByteArray enCaminoAaB; // read from one end, not yet delivered to the other
    QByteArray enCaminoBaA;
    std::unique_ptr<QSocketNotifier> avisoA;
    std::unique_ptr<QSocketNotifier> avisoB;
};

// Processes events as they come until `hecho` holds or `ms` have passed, and
// tells whether it holds. Unlike QTest::qWaitFor it takes no nap between
// passes, so tests that wait thousands of times, such as whole games over a
// cable, stay fast.
bool esperarEventos(const std::function<bool()> &hecho, int ms = 2000);
