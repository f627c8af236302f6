// SPDX-License-Identifier: GPL-3.0-or-later

#include "transportetcp.h"

#include <QNetworkInterface>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// Lookups started whose answer has not come back to the game.
int busquedasSinTerminar = 0;

// An IPv4 peer reaches a socket that listens on every address as an
// IPv4-mapped IPv6 address (::ffff:192.168.1.20): shown as the player knows it.
QString textoDireccion(const QHostAddress &direccion)
{
    bool esIpv4 = false;
    const quint32 ipv4 = direccion.toIPv4Address(&esIpv4);
    return esIpv4 ? QHostAddress(ipv4).toString() : direccion.toString();
}

// A connection that only carries a roll now and then: a peer that vanished
// without closing (its computer switched off, the network gone) is noticed
// within about half a minute rather than hours.
void vigilarConexion(QTcpSocket &socket)
{
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#ifdef Q_OS_LINUX
    const int fd = int(socket.socketDescriptor());
    const int inactivo = 10, intervalo = 5, sondas = 3, sinAcuse = 30000;
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &inactivo, sizeof inactivo);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalo, sizeof intervalo);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &sondas, sizeof sondas);
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &sinAcuse, sizeof sinAcuse);
#endif
}

} // namespace

bool quedaUnaBusquedaDeNombre()
{
    return busquedasSinTerminar > 0;
}

QStringList direccionesDeEsteEquipo()
{
    QStringList ipv4, ipv6;
    for (const QHostAddress &direccion : QNetworkInterface::allAddresses()) {
        if (direccion.isLoopback() || direccion.isLinkLocal())
            continue;
        if (direccion.protocol() == QAbstractSocket::IPv4Protocol)
            ipv4 << direccion.toString();
        else if (direccion.protocol() == QAbstractSocket::IPv6Protocol && direccion.isGlobal())
            ipv6 << direccion.toString();
    }
    // IPv6 addresses are long and rarely typed: only where there is no IPv4.
    return ipv4.isEmpty() ? ipv6 : ipv4;
}

// ---------------------------------------------------------------------------

std::unique_ptr<TransporteTcp> TransporteTcp::escuchar(quint16 puerto, const QHostAddress &direccion)
{
    Destino destino;
    destino.puerto = puerto;
    return std::unique_ptr<TransporteTcp>(new TransporteTcp(Papel::Escucha, direccion, destino));
}

std::unique_ptr<TransporteTcp> TransporteTcp::conectar(const Destino &destino)
{
    return std::unique_ptr<TransporteTcp>(new TransporteTcp(Papel::Conecta, QHostAddress(), destino));
}

TransporteTcp::TransporteTcp(Papel papel, const QHostAddress &direccion, const Destino &destino)
    : papel(papel)
    , direccionEscucha(direccion)
    , destino(destino)
{
    reintento.setSingleShot(true);
    reintento.setInterval(intervaloReintento);
    connect(&reintento, &QTimer::timeout, this, &TransporteTcp::reintentar);
    connect(&servidor, &QTcpServer::newConnection, this, &TransporteTcp::alEntrarConexion);
}

TransporteTcp::~TransporteTcp()
{
    if (busqueda != -1)
        QHostInfo::abortHostLookup(busqueda);
    soltarSocket();
}

void TransporteTcp::abrir(const QString &, qint64 bytes)
{
    bufferLectura = bytes;
    enPartida = false;
    avisandoMarcha = false;
    retenido.clear();
    if (papel == Papel::Escucha) {
        if (!servidor.listen(direccionEscucha, destino.puerto)) {
            const QAbstractSocket::SocketError error = servidor.serverError();
            const ErrorRed::Causa causa = error == QAbstractSocket::AddressInUseError ? ErrorRed::Causa::PuertoOcupado
                : error == QAbstractSocket::SocketAccessError                         ? ErrorRed::Causa::SinPermiso
                                                                                      : ErrorRed::Causa::Otra;
            throw ErrorRed(causa, QString::number(destino.puerto), servidor.errorString());
        }
        estaAbierto = true;
        contarEspera();
        return;
    }
    estaAbierto = true;
    reintentar();
}

void TransporteTcp::cerrar()
{
    estaAbierto = false;
    enPartida = false;
    avisandoMarcha = false;
    reintento.stop();
    // Its answer is no longer wanted; the lookup itself runs on.
    if (busqueda != -1)
        QHostInfo::abortHostLookup(busqueda);
    busqueda = -1;
    porProbar.clear();
    servidor.close();
    soltarSocket();
    retenido.clear();
}

QIODevice *TransporteTcp::canal() const
{
    return conectado() ? socket.data() : nullptr;
}

void TransporteTcp::contarEspera()
{
    contar(SucesoEnlace::Tipo::Esperando, [this](SucesoEnlace &suceso) {
        suceso.puerto = servidor.serverPort();
        suceso.direcciones = direccionesDeEsteEquipo();
    });
}

bool TransporteTcp::escribir(const QByteArray &bytes)
{
    if (conectado()) {
        if (!recibido)
            enviadosSinRespuesta += bytes;
        return socket->write(bytes) == bytes.size();
    }
    if (!estaAbierto)
        return false;
    retenido += bytes; // sent as soon as the other computer is there
    return true;
}

QString TransporteTcp::otroExtremo(const QString &) const
{
    const QString otro = otroEquipo();
    return otro.isEmpty() ? QStringLiteral("la red") : QStringLiteral("la red, a %1").arg(otro);
}

QString TransporteTcp::otroEquipo() const
{
    if (papel == Papel::Escucha)
        return direccionDelOtro;
    const QString nombre = textoDestino(destino);
    if (direccionDelOtro.isEmpty() || direccionDelOtro == destino.equipo)
        return nombre;
    return QStringLiteral("%1 (%2)").arg(nombre, direccionDelOtro);
}

void TransporteTcp::tomarSocket(QTcpSocket *nuevo)
{
    nuevo->setParent(this);
    // The same bound as the serial port's: a peer that floods the line
    // fills this buffer and then waits in the kernel until the game reads.
    nuevo->setReadBufferSize(bufferLectura);
    socket = nuevo;
    connect(socket, &QTcpSocket::errorOccurred, this, &TransporteTcp::alFallarSocket);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (enPartida)
            perder();
    });
}

void TransporteTcp::contar(SucesoEnlace::Tipo tipo, const std::function<void(SucesoEnlace &)> &detalles)
{
    SucesoEnlace ocurrido;
    ocurrido.tipo = tipo;
    ocurrido.otroEquipo = otroEquipo();
    if (detalles)
        detalles(ocurrido);
    emit suceso(ocurrido);
}

void TransporteTcp::reintentar()
{
    if (!estaAbierto || papel != Papel::Conecta || enPartida || busqueda != -1)
        return;
    reintento.stop();
    soltarSocket();
    contar(SucesoEnlace::Tipo::Conectando);
    const QHostAddress direccion(destino.equipo);
    if (!direccion.isNull()) {
        // An address needs no lookup (Qt would look its name up instead).
        porProbar = {direccion};
        probarSiguienteDireccion();
        return;
    }
    // Looked up here rather than by the socket, which tells a name that
    // does not exist and a name server that never answered alike.
    ++busquedasSinTerminar;
    busqueda = QHostInfo::lookupHost(destino.equipo, this, &TransporteTcp::alResolver);
}

void TransporteTcp::alResolver(const QHostInfo &resultado)
{
    --busquedasSinTerminar;
    busqueda = -1;
    if (!estaAbierto || enPartida)
        return;
    if (resultado.error() != QHostInfo::NoError || resultado.addresses().isEmpty()) {
        // Any other error is the resolver's: no name server answered in
        // time, or none could be reached (EAI_AGAIN and the like).
        const bool noExiste = resultado.error() == QHostInfo::HostNotFound || resultado.error() == QHostInfo::NoError;
        const QString donde = textoDestino(destino);
        cerrar();
        emit fallo(std::make_exception_ptr(
            ErrorRed(noExiste ? ErrorRed::Causa::NombreDesconocido : ErrorRed::Causa::NombreSinRespuesta, donde,
                     resultado.errorString())));
        return;
    }
    porProbar = resultado.addresses();
    probarSiguienteDireccion();
}

// Each address of the name in turn, as the socket itself would try them.
void TransporteTcp::probarSiguienteDireccion()
{
    soltarSocket();
    tomarSocket(new QTcpSocket);
    connect(socket, &QTcpSocket::connected, this, &TransporteTcp::alConectar);
    socket->connectToHost(porProbar.takeFirst(), destino.puerto);
}

void TransporteTcp::alConectar()
{
    direccionDelOtro = textoDireccion(socket->peerAddress());
    empezarPartida();
}

void TransporteTcp::alEntrarConexion()
{
    while (QTcpSocket *entrante = servidor.nextPendingConnection()) {
        const QString desde = textoDireccion(entrante->peerAddress());
        if (enPartida || !estaAbierto || avisandoMarcha) {
            // Only the first computer plays, and none while the player is
            // told that the last one left: the connection is closed
            // unread, so nothing it sends reaches the game.
            entrante->abort();
            entrante->deleteLater();
            contar(SucesoEnlace::Tipo::Rechazada, [&](SucesoEnlace &suceso) {
                suceso.otroEquipo = direccionDelOtro;
                suceso.desde = desde;
            });
            continue;
        }
        direccionDelOtro = desde;
        tomarSocket(entrante);
        empezarPartida();
    }
}

void TransporteTcp::empezarPartida()
{
    enPartida = true;
    recibido = socket->bytesAvailable() > 0;
    enviadosSinRespuesta.clear();
    vigilarConexion(*socket);
    // Before the link's own reaction, so that whatever it does already
    // counts the bytes as come.
    connect(socket, &QIODevice::readyRead, this, [this] { recibido = true; });
    seguir(socket);
    contar(SucesoEnlace::Tipo::Conectado);
    if (!retenido.isEmpty()) {
        const QByteArray aEnviar = retenido;
        retenido.clear();
        escribir(aEnviar);
    }
    // Bytes that came with the connection, before anyone listened for them.
    if (socket->bytesAvailable() > 0)
        emit llegaron();
}

void TransporteTcp::alFallarSocket(QAbstractSocket::SocketError)
{
    if (!estaAbierto)
        return;
    if (enPartida) {
        perder();
        return;
    }
    if (papel == Papel::Conecta && !porProbar.isEmpty()) {
        probarSiguienteDireccion();
        return;
    }
    // Nobody listens there yet, or the network does not reach it yet.
    const QString razon = socket ? socket->errorString() : QString();
    contar(SucesoEnlace::Tipo::SinRespuesta, [&](SucesoEnlace &suceso) { suceso.razon = razon; });
    reintento.start();
}

void TransporteTcp::perder()
{
    if (!estaAbierto)
        return;
    if (papel == Papel::Escucha) {
        volverAEsperar();
        return;
    }
    const QString otro = otroEquipo();
    const bool antesDeRecibir = !recibido;
    cerrar();
    contar(SucesoEnlace::Tipo::Perdida, [&](SucesoEnlace &suceso) { suceso.otroEquipo = otro; });
    emit fallo(std::make_exception_ptr(ErrorEnlacePerdido(otro, true, antesDeRecibir)));
}

void TransporteTcp::volverAEsperar()
{
    const QString otro = otroEquipo();
    const bool jugo = recibido;
    enPartida = false;
    soltarSocket();
    direccionDelOtro.clear();
    // Nothing came back on it: what this side sent never reached a game,
    // and goes to the next computer instead. A computer that played takes
    // its game with it.
    retenido = jugo ? QByteArray() : enviadosSinRespuesta;
    enviadosSinRespuesta.clear();
    recibido = false;
    if (!jugo) {
        contarEspera();
        return;
    }
    // The player is told first (the window may do it at once, in a box, or
    // after what it is doing): until then nobody else is taken in, so that
    // computers that connect, send and leave meanwhile make no box each.
    avisandoMarcha = true;
    contar(SucesoEnlace::Tipo::Marcho, [&](SucesoEnlace &suceso) { suceso.otroEquipo = otro; });
}

void TransporteTcp::seguirEsperando()
{
    if (!avisandoMarcha)
        return;
    avisandoMarcha = false;
    if (estaAbierto)
        contarEspera();
}

void TransporteTcp::soltarSocket()
{
    if (!socket)
        return;
    QTcpSocket *viejo = socket;
    socket = nullptr;
    viejo->disconnect(this);
    viejo->abort();
    viejo->deleteLater();
}
