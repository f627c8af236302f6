// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/errorejecucion.h"

#include "ajusteslinea.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// The line the link asks for: what a serial port sets on its device. Other
// transports have no line and ignore it.
struct LineaPedida
{
    AjustesLinea ajustes;
    qint32 handshaking = sinControlFlujo; // a ControlFlujo
    bool dtr = false;                     // DTR raised while the port is open
};

// Something the link did that the player may want to know. Only a network
// connection has such things to tell; the words for them are the window's.
struct SucesoEnlace
{
    enum class Tipo {
        Esperando,    // waits for the other computer on `puerto`; `direcciones` are this computer's
        Conectando,   // tries to connect to `otroEquipo`
        SinRespuesta, // `otroEquipo` did not answer (`razon`): tries again in a second
        Conectado,    // plays with `otroEquipo`
        Rechazada,    // turned away a connection from `desde`: the game is with `otroEquipo`
        Perdida,      // the connection with `otroEquipo` is gone
        Marcho,       // `otroEquipo` left after it had played: the listener waits for the next one
    };

    Tipo tipo = Tipo::Esperando;
    QString otroEquipo;
    quint16 puerto = 0;
    QStringList direcciones;
    QString desde;
    QString razon; // the system's words
};

// The link failed while the game ran: the cable or the connection to the
// other computer is gone.
class ErrorEnlacePerdido : public ErrorEjecucion
{
public:
    ErrorEnlacePerdido(const QString &otroExtremo, bool porRed, bool antesDeRecibir = false);

    QString otroExtremo; // the device, or the other computer's address
    bool porRed;         // a network connection, not a cable
    // The other computer closed the connection before anything came from it:
    // it was busy with another game, or its program was closed at once.
    bool antesDeRecibir;
};

// The network link could not be set up: the other computer's name is
// unknown, no name server answered for it, this computer cannot listen on
// the port, or (across the internet) no path was found.
class ErrorRed : public ErrorEjecucion
{
public:
    enum class Causa { NombreDesconocido, NombreSinRespuesta, PuertoOcupado, SinPermiso, Otra };

    ErrorRed(Causa causa, const QString &donde, const QString &razon);

    Causa causa;
    QString donde; // the computer (and port) to connect to, or the port to listen on
    QString razon; // the system's words
};

// The way the link's bytes travel: a serial port, a network connection, or
// (in tests) memory. It hands the link a QIODevice to read and write, and
// says when bytes arrived, when everything written has left, when the way is
// gone and, where there is something to tell the player, what happened.
class Transporte : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~Transporte() override;

    // Opens the way. `dispositivo` names the serial device (other transports
    // ignore it); reads are buffered up to `bufferLectura` bytes. Throws an
    // ErrorEjecucion, such as ErrorPuerto, when it cannot open.
    virtual void abrir(const QString &dispositivo, qint64 bufferLectura) = 0;
    virtual void cerrar() = 0;
    // Open, even if the other computer is not there yet.
    virtual bool abierto() const = 0;
    // The device the bytes come and go through; nullptr while the other
    // computer is not there.
    virtual QIODevice *canal() const = 0;
    // Queues bytes for sending; with no other computer yet, holds them until
    // it comes. False when the device refused them.
    virtual bool escribir(const QByteArray &bytes);
    // Sets the line the bytes travel on, at once when open and as it opens
    // when closed: the first setting that the open device did not take, in
    // words; nothing when it took them all. A way without a line (a network
    // connection, memory) has nothing to set.
    virtual std::optional<QString> ajustarLinea(const LineaPedida &linea);
    // The other end as the link's messages name it, after "por": the serial
    // device `dispositivo` that the link was told, or what the transport
    // reaches instead (the other computer, over a network).
    virtual QString otroExtremo(const QString &dispositivo) const;
    // Someone is known to be at the other end. A cable cannot tell, so it
    // counts as there; a network connection is there once it is made.
    virtual bool hayOtroEquipo() const { return true; }

signals:
    void llegaron();                           // bytes arrived
    void vaciado();                            // everything written has left
    void fallo(std::exception_ptr causa);      // the way is gone, and closed
    void suceso(const SucesoEnlace &ocurrido); // something for the player to know

protected:
    // Raises llegaron and vaciado from the device's own signals.
    void seguir(QIODevice *dispositivo);
};
