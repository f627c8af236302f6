// SPDX-License-Identifier: GPL-3.0-or-later

#include "enlaceserie.h"

#include "transporteserie.h"

QString dispositivoDelPuerto(int puerto)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(puerto);
#else
    return QStringLiteral("/dev/ttyS%1").arg(puerto - 1);
#endif
}

EnlaceSerie::EnlaceSerie(QObject *parent)
    : QObject(parent)
{
    setTransporte(std::make_unique<TransporteSerie>());
}

void EnlaceSerie::setTransporte(std::unique_ptr<Transporte> nuevo)
{
    if (via && via->abierto())
        throw ErrorEjecucion("El puerto ya está abierto.");
    via = std::move(nuevo);
    via->setParent(nullptr);
    connect(via.get(), &Transporte::llegaron, this, &EnlaceSerie::alRecibir);
    connect(via.get(), &Transporte::vaciado, this, &EnlaceSerie::alEnviar);
    connect(via.get(), &Transporte::fallo, this, &EnlaceSerie::alFallar);
    connect(via.get(), &Transporte::suceso, this, &EnlaceSerie::suceso);
}

const QSerialPort &EnlaceSerie::puertoSerie() const
{
    auto *serie = qobject_cast<TransporteSerie *>(via.get());
    if (!serie)
        qFatal("EnlaceSerie::puertoSerie: the link does not run on a serial port");
    return serie->puertoSerie();
}

void EnlaceSerie::setDispositivoPuerto1(const QString &dispositivo)
{
    dispositivoPuerto1 = dispositivo;
}

QString EnlaceSerie::dispositivo() const
{
    if (commPort == 1 && !dispositivoPuerto1.isEmpty())
        return dispositivoPuerto1;
    return dispositivoDelPuerto(commPort);
}

void EnlaceSerie::setCommPort(qint16 numero)
{
    if (numero < 1)
        throw ErrorEjecucion("Número de puerto no válido: " + std::to_string(numero));
    commPort = numero;
}

void EnlaceSerie::setInBufferSize(qint16 bytes)
{
    if (bytes < 1)
        throw ErrorEjecucion("Tamaño de búfer no válido: " + std::to_string(bytes));
    inBufferSize = bytes;
}

void EnlaceSerie::setInputLen(qint16 caracteres)
{
    if (caracteres < 0)
        throw ErrorEjecucion("InputLen no válido: " + std::to_string(caracteres));
    inputLen = caracteres;
}

void EnlaceSerie::setSettings(const QString &texto)
{
    const std::optional<AjustesLinea> leidos = leerAjustes(texto);
    if (!leidos)
        throw ErrorEjecucion(QStringLiteral("Ajustes de línea no válidos: \"%1\"").arg(texto).toStdString());
    const QString antes = settings;
    const AjustesLinea ajustesAntes = ajustes;
    settings = texto;
    ajustes = *leidos;
    cambiarLineaAbierta([&] {
        settings = antes;
        ajustes = ajustesAntes;
    });
}

void EnlaceSerie::setRThreshold(qint16 caracteres)
{
    rThreshold = caracteres;
}

void EnlaceSerie::setSThreshold(qint16 caracteres)
{
    sThreshold = caracteres;
}

void EnlaceSerie::setHandshaking(qint32 modo)
{
    if (modo < sinControlFlujo || modo > controlRtsCtsYXonXoff)
        throw ErrorEjecucion("Modo de control de flujo no válido: " + std::to_string(modo));
    const qint32 antes = handshaking;
    handshaking = modo;
    cambiarLineaAbierta([&] { handshaking = antes; });
}

void EnlaceSerie::cambiarLineaAbierta(const std::function<void()> &deshacer)
{
    if (!via->abierto())
        return;
    const std::optional<QString> rechazo = aplicarAjustes();
    if (!rechazo)
        return;
    // The link keeps describing its line: back to what it held before.
    deshacer();
    (void)aplicarAjustes();
    throw ErrorEjecucion(QStringLiteral("No se pudo cambiar la línea de %1: el dispositivo no admite %2")
                             .arg(dispositivo(), *rechazo)
                             .toStdString());
}

void EnlaceSerie::setDTREnable(bool activo)
{
    dtrEnable = activo;
    // On an open port DTR changes at once, with the rest of the line set
    // again as it is; a device without modem-control lines refuses DTR.
    if (via->abierto())
        (void)aplicarAjustes();
}

void EnlaceSerie::setNullDiscard(bool descartar)
{
    nullDiscard = descartar;
}

void EnlaceSerie::setPortOpen(bool abrir)
{
    if (!abrir) {
        via->cerrar();
        return;
    }
    if (via->abierto())
        throw ErrorEjecucion("El puerto ya está abierto.");
    causaDelFallo = nullptr;
    recepcionAvisada = false;
    (void)aplicarAjustes();
    via->abrir(dispositivo(), inBufferSize);
    // Opening sets the whole line at once, and the system calls that a
    // success when any part of it took: each setting is checked on its own.
    if (const std::optional<QString> rechazo = aplicarAjustes()) {
        via->cerrar(); // the device gets back the line it had
        throw ErrorPuerto(dispositivo(), QSerialPort::UnsupportedOperationError,
                          QStringLiteral("el dispositivo no admite %1").arg(*rechazo));
    }
}

std::optional<QString> EnlaceSerie::aplicarAjustes()
{
    return via->ajustarLinea(LineaPedida{ajustes, handshaking, dtrEnable});
}

void EnlaceSerie::comprobarFallo() const
{
    if (causaDelFallo)
        std::rethrow_exception(causaDelFallo);
}

void EnlaceSerie::setOutput(const QString &texto)
{
    comprobarFallo();
    if (!via->abierto())
        throw ErrorEjecucion("El puerto no está abierto.");
    const QByteArray bytes = texto.toLatin1();
    if (!via->escribir(bytes)) {
        const QIODevice *dispositivo = via->canal();
        throw ErrorEjecucion(
            QStringLiteral("No se pudo enviar por %1: %2")
                .arg(via->otroExtremo(this->dispositivo()), dispositivo ? dispositivo->errorString() : QString())
                .toStdString());
    }
}

QString EnlaceSerie::Input()
{
    recepcionAvisada = false;
    // A receive event that waited (behind a message box, say) while the
    // link failed finds it gone: that is the lost link, not a closed port.
    comprobarFallo();
    if (!via->abierto())
        throw ErrorEjecucion("El puerto no está abierto.");
    QIODevice *dispositivo = via->canal();
    if (!dispositivo)
        return QString(); // the other computer is not there yet
    QByteArray bytes = inputLen > 0 ? dispositivo->read(inputLen) : dispositivo->readAll();
    if (nullDiscard)
        bytes.replace('\0', QByteArray());
    // A short read (InputLen) leaves text waiting: it raises its own event.
    if (rThreshold > 0 && dispositivo->bytesAvailable() >= rThreshold)
        QMetaObject::invokeMethod(this, &EnlaceSerie::alRecibir, Qt::QueuedConnection);
    return QString::fromLatin1(bytes);
}

void EnlaceSerie::alRecibir()
{
    const QIODevice *dispositivo = via->canal();
    if (rThreshold <= 0 || recepcionAvisada || !dispositivo || dispositivo->bytesAvailable() < rThreshold)
        return;
    recepcionAvisada = true;
    emit OnComm();
    // The handler ran inside the device's readyRead. Should it have opened a
    // box (a win), the device raised no readyRead for what arrived while the
    // box was open, and raises none until more comes: that text raises its
    // event now.
    const QIODevice *ahora = via->canal();
    if (!recepcionAvisada && ahora && ahora->bytesAvailable() >= rThreshold)
        QMetaObject::invokeMethod(this, &EnlaceSerie::alRecibir, Qt::QueuedConnection);
}

void EnlaceSerie::alEnviar()
{
    if (sThreshold > 0)
        emit OnComm();
}

void EnlaceSerie::alFallar(std::exception_ptr causa)
{
    if (causaDelFallo)
        return;
    causaDelFallo = causa;
    emit falloEnlace();
}
