// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "destino.h"
#include "transporte.h"

#include <QByteArray>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The link over a TCP connection, in one of two roles: waiting for the
// other computer on a port, or connecting to it, again about once a second
// until it listens. What the game sends before the connection exists is held
// and sent when it comes. Only the first computer that connects plays; a
// later connection is closed at once, unread. The connection carries the
// same bytes as the cable, through the same bounded read buffer.
//
// The side that waits stays up. A connection that ends before anything came
// on it (a port check, a scanner, a program closed at once) was never a
// game: what was sent on it is held again for the next computer, and the
// wait goes on. A computer that leaves after it sent something is told as
// Marcho, and nobody else is taken in (a connection is closed at once,
// unread) until the player has been told and seguirEsperando() is called:
// a stream of computers that connect, send and leave is told once. The
// connecting side ends with the connection, as a cable that is pulled out
// does.
class TransporteTcp : public Transporte
{
    Q_OBJECT

public:
    static constexpr int intervaloReintento = 1000; // ms

    // Waits for the other computer on `puerto` (0: one the system picks) of
    // `direccion` (every address of this computer by default).
    static std::unique_ptr<TransporteTcp> escuchar(quint16 puerto, const QHostAddress &direccion = QHostAddress::Any);
    // Connects to `destino`.
    static std::unique_ptr<TransporteTcp> conectar(const Destino &destino);

    ~TransporteTcp() override;

    void abrir(const QString &dispositivo, qint64 bufferLectura) override;
    void cerrar() override;
    bool abierto() const override { return estaAbierto; }
    QIODevice *canal() const override;
    bool escribir(const QByteArray &bytes) override;
    QString otroExtremo(const QString &dispositivo) const override;
    bool hayOtroEquipo() const override { return conectado(); }

    // The other computer is there.
    bool conectado() const { return socket && enPartida; }
    // The port waited on, once open.
    quint16 puertoEscucha() const { return servidor.serverPort(); }
    // The other computer, as reports name it.
    QString otroEquipo() const;
    // Waiting to try to connect again.
    bool esperandoReintento() const { return reintento.isActive(); }
    // Tries to connect again now rather than when the retry timer ticks.
    void reintentar();
    // The player knows that the other computer left (Marcho): the listener
    // says that it waits, and takes in the next computer.
    void seguirEsperando();

private:
    enum class Papel { Escucha, Conecta };
    TransporteTcp(Papel papel, const QHostAddress &direccion, const Destino &destino);

    void alEntrarConexion();
    void alResolver(const QHostInfo &resultado);
    void probarSiguienteDireccion();
    void alConectar();
    void alFallarSocket(QAbstractSocket::SocketError error);
    void empezarPartida();
    void perder();
    // The other computer is gone and the listener waits again.
    void volverAEsperar();
    void contarEspera();
    void soltarSocket();
    // Takes `nuevo` as the connection to the other computer, or to be.
    void tomarSocket(QTcpSocket *nuevo);
    void contar(SucesoEnlace::Tipo tipo, const std::function<void(SucesoEnlace &)> &detalles = {});

    Papel papel;
    QHostAddress direccionEscucha;
    Destino destino;
    qint64 bufferLectura = 0;
    bool estaAbierto = false;
    bool enPartida = false; // the other computer connected, and the game runs on it
    // The other computer left and the player has not been told yet: no
    // one else is taken in meanwhile.
    bool avisandoMarcha = false;
    int busqueda = -1;             // the lookup of the other computer's name under way
    QList<QHostAddress> porProbar; // its addresses not tried yet in this attempt
    QString direccionDelOtro;
    QTcpServer servidor;
    QPointer<QTcpSocket> socket;
    QTimer reintento;
    QByteArray retenido; // sent before the connection existed
    // The connection under way: whether the other computer has sent
    // anything on it, and what went out on it until then.
    bool recibido = false;
    QByteArray enviadosSinRespuesta;
};

// A lookup of a name has been started and has not come back. It cannot be
// cancelled, and Qt waits for it as the application ends: the program then
// ends without waiting (main.cpp).
bool quedaUnaBusquedaDeNombre();

// This computer's network addresses, as the other player would type them:
// its IPv4 addresses, or its global IPv6 ones where it has no IPv4;
// loopback and link-local left out.
QStringList direccionesDeEsteEquipo();
