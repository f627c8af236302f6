// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cable.h"
#include "link/transportetcp.h"

#include <QHostAddress>
#include <QObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// Two windows over loopback TCP, with the test in the middle so that it
// decides when bytes move: B connects (as --connect does) to the test, and
// the test connects to A. A is either a window that listens (as --listen
// does, on a port the system picks), or a window on a serial device: a
// pseudo-terminal that socat bridges to a TCP port, as a computer with only
// a serial cable joins a network game.
class CableTcp
    : public QObject
    , public Cable
{
public:
    enum class LadoA { Escucha, PorSocat };

    explicit CableTcp(LadoA ladoA = LadoA::Escucha, const QHostAddress &direccion = QHostAddress::LocalHost);
    ~CableTcp() override;

    OpcionesVentana extremoDeA() const override;
    OpcionesVentana extremoDeB() const override;
    bool unir(frmSerpientes &a, frmSerpientes &b) override;
    using Cable::pasar;
    int pasar(qsizetype maximo) override;
    void llegaAB(const QByteArray &bytes) override;

    // The transports the windows got (A's only when it listens).
    mutable TransporteTcp *transporteA = nullptr;
    mutable TransporteTcp *transporteB = nullptr;

private:
    int llevar(QTcpSocket *desde, QTcpSocket *hacia, QByteArray &registro, QByteArray &enCamino, qsizetype maximo,
               bool esperarA);

    LadoA ladoA;
    QHostAddress direccion;
    QTcpServer servidor; // where B connects
    QTcpSocket haciaA;
    QTcpSocket *haciaB = nullptr;
    QByteArray enCaminoAaB;
    QByteArray enCaminoBaA;
    qint64 escritosPorA = 0; // bytes window A has written to its serial device (socat)
    QTemporaryDir dir;
    QProcess socat;
};

// A TCP port of 127.0.0.1 that nothing listens on right now.
quint16 puertoLibre();

// What the system says of loopback TCP (/proc/net/tcp and tcp6): the points
// a test waits for before it shows that nothing more happened.
// Something listens on `puerto`.
bool hayEscuchaEn(quint16 puerto);
// The bytes written on `socket` that the other end has not read yet: still
// in the socket, on the way, or waiting at the other end; -1 while either
// end of the connection is not found.
qint64 sinLeerAlOtroLado(const QTcpSocket &socket);
