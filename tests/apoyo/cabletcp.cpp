// SPDX-License-Identifier: GPL-3.0-or-later

#include "cabletcp.h"

#include "pseudoterminal.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <stdexcept>

namespace {

// One line of /proc/net/tcp or tcp6.
struct ConexionTcp
{
    quint16 local = 0;
    quint16 remoto = 0;
    int estado = 0;      // 0x0A: listening
    qint64 enviando = 0; // sent and not yet acknowledged by the other end
    qint64 porLeer = 0;  // arrived and not yet read by this end
};

// The port is the hex after the last colon: "0100007F:1F90" gives 0x1F90, which is 8080.
quint16 puertoDe(const QByteArray &direccion) // "0100007F:1F90"
{
    return quint16(direccion.mid(direccion.lastIndexOf(':') + 1).toUInt(nullptr, 16));
}

QList<ConexionTcp> conexionesTcp()
{
    QList<ConexionTcp> todas;
    // A table that cannot be opened is skipped, so a system without IPv6 still answers from the
    // other table.
    for (const char *tabla : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile archivo(QString::fromLatin1(tabla));
        if (!archivo.open(QIODevice::ReadOnly))
            continue;
        archivo.readLine(); // the headings
        while (!archivo.atEnd()) {
            // sl local_address rem_address st tx_queue:rx_queue ...
            const QList<QByteArray> campos = archivo.readLine().simplified().split(' ');
            // Short lines are skipped; a missing half of the queues field reads as 0 through
            // value().
            if (campos.size() < 5)
                continue;
            const QList<QByteArray> colas = campos[4].split(':');
            // Field 1 is the local address, field 2 the remote one, field 3 the state and field 4
            // the "tx:rx" queues, all in hex.
            todas.append({puertoDe(campos[1]), puertoDe(campos[2]), campos[3].toInt(nullptr, 16),
                          colas.value(0).toLongLong(nullptr, 16), colas.value(1).toLongLong(nullptr, 16)});
        }
    }
    return todas;
}

} // namespace

bool hayEscuchaEn(quint16 puerto)
{
    const QList<ConexionTcp> conexiones = conexionesTcp();
    return std::any_of(conexiones.begin(), conexiones.end(),
                       [&](const ConexionTcp &c) { return c.local == puerto && c.estado == 0x0A; });
}

qint64 sinLeerAlOtroLado(const QTcpSocket &socket)
{
    qint64 enviando = -1;
    qint64 porLeer = -1;
    // On loopback both ends of a connection are listed. This socket's own row gives what was sent
    // and not acknowledged. The peer's row, with the two ports swapped, gives what arrived there
    // unread.
    for (const ConexionTcp &c : conexionesTcp()) {
        if (c.local == socket.localPort() && c.remoto == socket.peerPort())
            enviando = c.enviando;
        else if (c.local == socket.peerPort() && c.remoto == socket.localPort())
            porLeer = c.porLeer;
    }
    if (enviando < 0 || porLeer < 0)
        return -1;
    // For example, 3 bytes still in Qt's buffer, 5 unacknowledged and 2 unread at the peer give
    // 10.
    return socket.bytesToWrite() + enviando + porLeer;
}

quint16 puertoLibre()
{
    QTcpServer prueba;
    // Port 0 lets the system choose; the server closes as `prueba` goes out of scope, so the port
    // is free again, though nothing holds it for the caller.
    if (!prueba.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free TCP port on 127.0.0.1");
    return prueba.serverPort();
}

CableTcp::CableTcp(LadoA ladoA, const QHostAddress &direccion)
    : ladoA(ladoA)
    , direccion(direccion)
{
    // The system picks this port, and B is told to connect to it.
    if (!servidor.listen(direccion, 0))
        throw std::runtime_error("the test cannot listen on loopback");
    // A listening window needs nothing more; what follows sets up socat for a window on a
    // pseudo-terminal.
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
    // A connection made before socat listens would be refused, so the kernel's table is polled
    // until the port appears.
    if (!QTest::qWaitFor([&] { return hayEscuchaEn(puerto); }, 5000))
        throw std::runtime_error("socat does not listen");
    haciaA.connectToHost(QHostAddress::LocalHost, puerto);
    if (!haciaA.waitForConnected(5000))
        throw std::runtime_error("cannot connect to socat");
    // socat makes the pseudo-terminal's link only after its single connection arrives, and window
    // A opens that path.
    if (!esperarEventos([&] { return QFile::exists(dir.filePath(QStringLiteral("a"))); }, 5000))
        throw std::runtime_error("socat made no pseudo-terminal");
}

CableTcp::~CableTcp()
{
    if (socat.state() != QProcess::NotRunning) {
        // SIGTERM, then up to 2 s for socat to end.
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
    // The factory runs when window A creates its transport and records it in transporteA, so unir
    // can learn which port it got.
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
    // B is pointed at the test's own server, never at A.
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
        // Still null if window A never called the factory.
        if (!transporteA)
            return false;
        // A's listening port is known only now, so the test's connection to A is made here.
        haciaA.connectToHost(direccion, transporteA->puertoEscucha());
    } else if (QIODevice *canal = a.Comm1.canal()) {
        // Counts the bytes A writes to its pseudo-terminal, so that llevar can wait until socat
        // has carried them all.
        connect(canal, &QIODevice::bytesWritten, this, [this](qint64 n) { escritosPorA += n; });
    }
    return esperarEventos(
        [&] {
            // B's connection is taken from the server as it arrives, inside the wait.
            if (!haciaB && servidor.hasPendingConnections())
                haciaB = servidor.nextPendingConnection();
            // transporteA is null on the socat side, where only the test's socket to socat has to
            // be connected.
            return haciaB && transporteB && transporteB->conectado()
                && haciaA.state() == QAbstractSocket::ConnectedState && (!transporteA || transporteA->conectado());
        },
        5000);
}

int CableTcp::pasar(qsizetype maximo)
{
    // Nothing moves until B has connected to the test's server.
    if (!haciaB)
        return 0;
    // Only the A-to-B direction, and only through socat, waits for bytes still in transit.
    return llevar(&haciaA, haciaB, deAaB, enCaminoAaB, maximo, ladoA == LadoA::PorSocat)
        + llevar(haciaB, &haciaA, deBaA, enCaminoBaA, maximo, false);
}

void CableTcp::llegaAB(const QByteArray &bytes)
{
    // Written straight to B's socket; it goes ahead of any bytes still waiting in enCaminoAaB.
    haciaB->write(bytes);
    haciaB->flush();
}

int CableTcp::llevar(QTcpSocket *desde, QTcpSocket *hacia, QByteArray &registro, QByteArray &enCamino, qsizetype maximo,
                     bool esperarA)
{
    // What socat has still to carry from A's pseudo-terminal: wait for it,
    // so that a pass takes everything A has sent, as over a cable.
    const QDeadlineTimer plazo(2000);
    // A zero wait lets the socket take in bytes that have already arrived without a turn of the
    // event loop.
    if (desde->bytesAvailable() == 0)
        desde->waitForReadyRead(0);
    enCamino += desde->readAll();
    // Example: escritosPorA 10, registro 4 and enCamino 3 give 7, so it waits in 10 ms steps until
    // enCamino holds 6, or 2 s pass.
    while (esperarA && registro.size() + enCamino.size() < escritosPorA && !plazo.hasExpired()) {
        desde->waitForReadyRead(10);
        enCamino += desde->readAll();
    }

    return entregar(enCamino, maximo, registro, [hacia](const QByteArray &trozo) {
        hacia->write(trozo);
        hacia->flush();
    });
}
