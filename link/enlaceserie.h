#pragma once

#include "../game/errorejecucion.h"
#include "ajusteslinea.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The device that stands for serial port `puerto` on this system:
// /dev/ttyS0 for port 1 on Linux, COM1 on Windows.
QString dispositivoDelPuerto(int puerto);

// Opening the port failed: which device, and the system's reason or the
// setting that the device refused ("el dispositivo no admite paridad par").
class ErrorPuerto : public ErrorEjecucion
{
public:
    ErrorPuerto(const QString &dispositivo, QSerialPort::SerialPortError codigo,
                const QString &razon);

    QString dispositivo;
    QSerialPort::SerialPortError codigo;
    QString razon;
};

// The link failed while the game ran; what() is the whole report.
class ErrorEnlacePerdido : public ErrorEjecucion
{
public:
    using ErrorEjecucion::ErrorEjecucion;
};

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

    qint16 CommPort() const { return commPort; }
    qint16 InBufferSize() const { return inBufferSize; }
    qint16 InputLen() const { return inputLen; }
    QString Settings() const { return settings; }
    qint16 RThreshold() const { return rThreshold; }
    qint16 SThreshold() const { return sThreshold; }
    qint32 Handshaking() const { return handshaking; }
    bool DTREnable() const { return dtrEnable; }
    bool NullDiscard() const { return nullDiscard; }
    bool PortOpen() const { return puerto.isOpen(); }

    // Queues the text for sending and returns at once.
    void setOutput(const QString &texto);
    // Everything received and not read yet ("" when nothing is waiting).
    QString Input();

    // The port underneath, for tests that check what reached it.
    const QSerialPort &puertoSerie() const { return puerto; }

signals:
    void OnComm();
    // The link failed while open: the adapter was unplugged, or the other
    // end of the cable is gone. The port is closed by then.
    void falloEnlace();

private:
    void alRecibir();
    void alEnviar();
    void alFallar(QSerialPort::SerialPortError error);
    // Sets the line of an open port and reads it back from the device: the
    // first setting that the device did not take, in words; nothing when it
    // took them all. On a closed port it only tells the port what to set
    // as it opens.
    std::optional<QString> aplicarAjustes();
    // Applies a changed setting to an open port; when the device refuses
    // it, `deshacer` puts the old setting back, the line returns to it, and
    // the change is a run-time error that names what was refused.
    void cambiarLineaAbierta(const std::function<void()> &deshacer);

    QSerialPort puerto;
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
