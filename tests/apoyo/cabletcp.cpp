// SPDX-License-Identifier: GPL-3.0-or-later

#include "cabletcp.h"

#include "pseudoterminal.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <stdexcept>

quint16 puertoLibre()
{
    QTcpServer prueba;
    if (!prueba.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free TCP port on 127.0.0.1");
    return prueba.serverPort();
}

CableTcp::CableTcp(LadoA ladoA, const QHostAddress &direccion)
    : ladoA(ladoA)
    , direccion(direccion)
{
    if (!servidor.listen(direccion, 0))
        throw std::runtime_error("the test cannot listen on loopback");
    if (ladoA == LadoA::Escucha)
        return;

    // socat waits for one connection, then makes the pseudo-terminal.
    const quint16 puerto = puertoLibre();
    socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    socat.start(QStringLiteral("socat"),
                {QStringLiteral("tcp-listen:%1,bind=127.0.0.1,reuseaddr").arg(puerto),
                 QStringLiteral("pty,raw,echo=0,link=") + dir.filePath(QStringLiteral("a"))});
    if (!socat.waitForStarted(5000))
        throw std::runtime_error("cannot start socat");
    const QDeadlineTimer plazo(5000);
    while (haciaA.state() != QAbstractSocket::ConnectedState && !plazo.hasExpired()) {
        haciaA.abort();
        haciaA.connectToHost(QHostAddress::LocalHost, puerto);
        if (!haciaA.waitForConnected(200))
            QThread::msleep(20);
    }
    if (!esperarEventos([&] { return QFile::exists(dir.filePath(QStringLiteral("a"))); }, 5000))
        throw std::runtime_error("socat made no pseudo-terminal");
}

CableTcp::~CableTcp()
{
    if (socat.state() != QProcess::NotRunning) {
        socat.terminate();
        socat.waitForFinished(2000);
    }
}

OpcionesVentana CableTcp::extremoDeA() const
{
    OpcionesVentana opciones;
    if (ladoA == LadoA::PorSocat) {
        opciones.dispositivo = dir.filePath(QStringLiteral("a"));
        return opciones;
    }
    const QHostAddress donde = direccion;
    opciones.transporte = [this, donde]() -> std::unique_ptr<Transporte> {
        auto transporte = TransporteTcp::escuchar(0, donde);
        transporteA = transporte.get();
        return transporte;
    };
    return opciones;
}

OpcionesVentana CableTcp::extremoDeB() const
{
    OpcionesVentana opciones;
    Destino destino;
    destino.equipo = direccion.toString();
    destino.puerto = servidor.serverPort();
    opciones.transporte = [this, destino]() -> std::unique_ptr<Transporte> {
        auto transporte = TransporteTcp::conectar(destino);
        transporteB = transporte.get();
        return transporte;
    };
    return opciones;
}

bool CableTcp::unir(frmSerpientes &a, frmSerpientes &)
{
    if (ladoA == LadoA::Escucha) {
        if (!transporteA)
            return false;
        haciaA.connectToHost(direccion, transporteA->puertoEscucha());
    } else if (QIODevice *canal = a.Comm1.canal()) {
        connect(canal, &QIODevice::bytesWritten, this, [this](qint64 n) { escritosPorA += n; });
    }
    return esperarEventos(
        [&] {
            if (!haciaB && servidor.hasPendingConnections())
                haciaB = servidor.nextPendingConnection();
            return haciaB && transporteB && transporteB->conectado()
                && haciaA.state() == QAbstractSocket::ConnectedState && (!transporteA || transporteA->conectado());
        },
        5000);
}

int CableTcp::pasar(qsizetype maximo)
{
    if (!haciaB)
        return 0;
    return llevar(&haciaA, haciaB, deAaB, enCaminoAaB, maximo, ladoA == LadoA::PorSocat)
        + llevar(haciaB, &haciaA, deBaA, enCaminoBaA, maximo, false);
}

void CableTcp::llegaAB(const QByteArray &bytes)
{
    haciaB->write(bytes);
    haciaB->flush();
}

int CableTcp::llevar(QTcpSocket *desde, QTcpSocket *hacia, QByteArray &registro, QByteArray &enCamino, qsizetype maximo,
                     bool esperarA)
{
    // What socat has still to carry from A's pseudo-terminal: wait for it,
    // so that a pass takes everything A has sent, as over a cable.
    const QDeadlineTimer plazo(2000);
    if (desde->bytesAvailable() == 0)
        desde->waitForReadyRead(0);
    enCamino += desde->readAll();
    while (esperarA && registro.size() + enCamino.size() < escritosPorA && !plazo.hasExpired()) {
        desde->waitForReadyRead(10);
        enCamino += desde->readAll();
    }

    return entregar(enCamino, maximo, registro, [hacia](const QByteArray &trozo) {
        hacia->write(trozo);
        hacia->flush();
    });
}
