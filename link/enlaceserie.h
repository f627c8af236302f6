// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ajusteslinea.h"
#include "transporte.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The device that stands for serial port `puerto` on this system:
// /dev/ttyS0 for port 1 on Linux, COM1 on Windows.
QString dispositivoDelPuerto(int puerto);

// The serial link to the other computer. It offers what the game uses of a
// serial control: its settings, set one at a time, `Output` to queue text
// for sending, `Input` to take everything received, and one event, OnComm,
// raised when received text is waiting and when the transmit buffer has
// emptied after a send. Text travels one byte per character (Latin-1), NUL
// bytes included.
class EnlaceSerie : public QObject
{
    Q_OBJECT

public:
    explicit EnlaceSerie(QObject *parent = nullptr);

    // The device that stands for port 1 (a USB adapter, one end of a virtual
    // cable); empty keeps the system's first serial port.
    void setDispositivoPuerto1(const QString &dispositivo);
    QString dispositivo() const;

    void setCommPort(qint16 puerto);
    void setInBufferSize(qint16 bytes);
    void setInputLen(qint16 caracteres);
    // A malformed text is a run-time error. On an open port the settings
    // reach the line at once; a setting the device refuses is a run-time
    // error that names it, and the old settings stay.
    void setSettings(const QString &texto);
    void setRThreshold(qint16 caracteres);
    void setSThreshold(qint16 caracteres);
    // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both; on an open port as Settings.
    void setHandshaking(qint32 modo);
    void setDTREnable(bool activo);
    void setNullDiscard(bool descartar);
    // Throws ErrorPuerto when the port cannot be opened, or when the device
    // does not hold one of the settings (read back from it on Unix): the
    // port is closed again then.
    void setPortOpen(bool abrir);

    // Replaces the transport (a serial port unless told otherwise); only
    // while the link is closed.
    void setTransporte(std::unique_ptr<Transporte> nuevo);
    Transporte &transporte() const { return *via; }

    qint16 CommPort() const { return commPort; }
    qint16 InBufferSize() const { return inBufferSize; }
    qint16 InputLen() const { return inputLen; }
    QString Settings() const { return settings; }
    qint16 RThreshold() const { return rThreshold; }
    qint16 SThreshold() const { return sThreshold; }
    qint32 Handshaking() const { return handshaking; }
    bool DTREnable() const { return dtrEnable; }
    bool NullDiscard() const { return nullDiscard; }
    bool PortOpen() const { return via->abierto(); }

    // Queues the text for sending and returns at once.
    void setOutput(const QString &texto);
    // Everything received and not read yet ("" when nothing is waiting).
    // After the link failed, throws what ended it.
    QString Input();

    // Throws what ended the link, once it has failed.
    void comprobarFallo() const;

    // The serial port underneath, for tests that check what reached it
    // (only on a serial transport).
    const QSerialPort &puertoSerie() const;
    // The device the bytes come and go through, on any transport; nullptr
    // while there is none.
    QIODevice *canal() const { return via->canal(); }

signals:
    void OnComm();
    // The link failed while open: the adapter was unplugged, the other end
    // of the cable or the connection is gone. The port is closed by then.
    void falloEnlace();
    // Something the link did for the player to know (over a network; a
    // serial port says nothing).
    void suceso(const SucesoEnlace &ocurrido);

private:
    void alRecibir();
    void alEnviar();
    void alFallar(std::exception_ptr causa);
    // Sets the line (see Transporte::ajustarLinea) from the settings.
    std::optional<QString> aplicarAjustes();
    // Applies a changed setting to an open port; when the device refuses
    // it, `deshacer` puts the old setting back, the line returns to it, and
    // the change is a run-time error that names what was refused.
    void cambiarLineaAbierta(const std::function<void()> &deshacer);

    std::unique_ptr<Transporte> via;
    std::exception_ptr causaDelFallo; // what ended the link, once it failed
    QString dispositivoPuerto1;
    qint16 commPort = 1;
    qint16 inBufferSize = 1024;
    qint16 inputLen = 0;
    QString settings = QStringLiteral("9600,n,8,1");
    AjustesLinea ajustes;
    qint16 rThreshold = 0;
    qint16 sThreshold = 0;
    qint32 handshaking = 0;
    bool dtrEnable = false;
    bool nullDiscard = false;
    bool recepcionAvisada = false; // a receive event is out and Input has not been read since
};
