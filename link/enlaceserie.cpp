#include "enlaceserie.h"

#include <QFile>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

QString dispositivoDelPuerto(int puerto)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(puerto);
#else
    return QStringLiteral("/dev/ttyS%1").arg(puerto - 1);
#endif
}

namespace {

// A serial port is a character device. A folder or a plain file named by
// mistake would otherwise fail with a vague or misleading system error.
void comprobarQueEsUnPuerto(const QString &dispositivo)
{
#ifdef Q_OS_UNIX
    struct stat datos{};
    if (::stat(QFile::encodeName(dispositivo).constData(), &datos) != 0 || S_ISCHR(datos.st_mode))
        return;
    const QString que = S_ISDIR(datos.st_mode) ? QStringLiteral("es una carpeta")
                                               : QStringLiteral("es un archivo, no un dispositivo");
    throw ErrorPuerto(dispositivo, QSerialPort::UnsupportedOperationError, que);
#else
    Q_UNUSED(dispositivo);
#endif
}

} // namespace

ErrorPuerto::ErrorPuerto(const QString &dispositivo, QSerialPort::SerialPortError codigo,
                         const QString &razon)
    : ErrorEjecucion(QStringLiteral("No se pudo abrir %1: %2").arg(dispositivo, razon).toStdString())
    , dispositivo(dispositivo)
    , codigo(codigo)
    , razon(razon)
{
}

EnlaceSerie::EnlaceSerie(QObject *parent)
    : QObject(parent)
{
    connect(&puerto, &QSerialPort::readyRead, this, &EnlaceSerie::alRecibir);
    connect(&puerto, &QSerialPort::bytesWritten, this, &EnlaceSerie::alEnviar);
    connect(&puerto, &QSerialPort::errorOccurred, this, &EnlaceSerie::alFallar);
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
    if (!puerto.isOpen())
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
    // Devices without modem-control lines, such as pseudo-terminals, refuse
    // this: that is no error for a three-wire null-modem link.
    if (puerto.isOpen())
        puerto.setDataTerminalReady(activo);
}

void EnlaceSerie::setNullDiscard(bool descartar)
{
    nullDiscard = descartar;
}

void EnlaceSerie::setPortOpen(bool abrir)
{
    if (!abrir) {
        puerto.close();
        return;
    }
    if (puerto.isOpen())
        throw ErrorEjecucion("El puerto ya está abierto.");
    comprobarQueEsUnPuerto(dispositivo());
    puerto.setPortName(dispositivo());
    puerto.setReadBufferSize(inBufferSize);
    (void)aplicarAjustes();
    if (!puerto.open(QIODevice::ReadWrite))
        throw ErrorPuerto(dispositivo(), puerto.error(), puerto.errorString());
    // Opening sets the whole line at once, and the system calls that a
    // success when any part of it took: each setting is checked on its own.
    if (const std::optional<QString> rechazo = aplicarAjustes()) {
        puerto.close(); // the device gets back the line it had
        throw ErrorPuerto(dispositivo(), QSerialPort::UnsupportedOperationError,
                          QStringLiteral("el dispositivo no admite %1").arg(*rechazo));
    }
    puerto.setDataTerminalReady(dtrEnable);
    puerto.clearError();
    recepcionAvisada = false;
}

std::optional<QString> EnlaceSerie::aplicarAjustes()
{
    static constexpr QSerialPort::FlowControl flujo[] = {
        QSerialPort::NoFlowControl, QSerialPort::SoftwareControl,
        QSerialPort::HardwareControl, QSerialPort::HardwareControl};
    const auto rechazo = [&](ParteLinea parte) {
        return std::optional<QString>(describirAjuste(parte, ajustes, handshaking));
    };
    // A closed port only keeps what it is told. On an open one a setter
    // fails when the device refused the whole change; Qt's error says
    // nothing more, and alFallar has cleared it by now anyway.
    const bool abierto = puerto.isOpen();
    if (!puerto.setBaudRate(ajustes.baudios))
        return rechazo(ParteLinea::baudios);
    if (!puerto.setDataBits(ajustes.bitsDatos))
        return rechazo(ParteLinea::bitsDatos);
    if (!puerto.setParity(ajustes.paridad))
        return rechazo(ParteLinea::paridad);
    if (!puerto.setStopBits(ajustes.bitsParada))
        return rechazo(ParteLinea::bitsParada);
    if (!puerto.setFlowControl(flujo[handshaking]))
        return rechazo(ParteLinea::controlFlujo);
    if (!abierto)
        return std::nullopt;
#ifdef Q_OS_UNIX
    // The port has no mode with both kinds of handshaking: XON/XOFF goes
    // onto the line by hand, next to RTS/CTS.
    if (handshaking == controlRtsCtsYXonXoff && !anadirXonXoff(puerto.handle()))
        return rechazo(ParteLinea::controlFlujo);
    // A device may take a change and still keep a line of its own: a
    // pseudo-terminal always keeps 8 data bits and no parity, and Unix
    // lines have no 1.5 stop bits. What the device holds is what counts.
    QString razon;
    const std::optional<LineaDispositivo> linea = leerLinea(puerto.handle(), &razon);
    if (!linea)
        return QStringLiteral("que se lean sus ajustes (%1)").arg(razon);
    if (const std::optional<ParteLinea> parte = ajusteNoRetenido(*linea, ajustes, handshaking))
        return rechazo(*parte);
#else
    if (handshaking == controlRtsCtsYXonXoff)
        return rechazo(ParteLinea::controlFlujo);
#endif
    return std::nullopt;
}

void EnlaceSerie::setOutput(const QString &texto)
{
    if (!puerto.isOpen())
        throw ErrorEjecucion("El puerto no está abierto.");
    const QByteArray bytes = texto.toLatin1();
    if (puerto.write(bytes) != bytes.size())
        throw ErrorEjecucion(QStringLiteral("No se pudo enviar por %1: %2")
                                 .arg(dispositivo(), puerto.errorString())
                                 .toStdString());
}

QString EnlaceSerie::Input()
{
    recepcionAvisada = false;
    if (!puerto.isOpen())
        throw ErrorEjecucion("El puerto no está abierto.");
    QByteArray bytes = inputLen > 0 ? puerto.read(inputLen) : puerto.readAll();
    if (nullDiscard)
        bytes.replace('\0', QByteArray());
    // A short read (InputLen) leaves text waiting: it raises its own event.
    if (rThreshold > 0 && puerto.bytesAvailable() >= rThreshold)
        QMetaObject::invokeMethod(this, &EnlaceSerie::alRecibir, Qt::QueuedConnection);
    return QString::fromLatin1(bytes);
}

void EnlaceSerie::alRecibir()
{
    if (rThreshold <= 0 || recepcionAvisada || puerto.bytesAvailable() < rThreshold)
        return;
    recepcionAvisada = true;
    emit OnComm();
}

void EnlaceSerie::alEnviar()
{
    if (sThreshold > 0 && puerto.bytesToWrite() == 0)
        emit OnComm();
}

void EnlaceSerie::alFallar(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || !puerto.isOpen())
        return;
    puerto.clearError();
    // Fatal errors close the link; everything else (a parity error, a
    // refused modem-control line) leaves it working.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError
        && error != QSerialPort::WriteError)
        return;
    puerto.close();
    emit falloEnlace();
}
