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
    settings = texto;
    ajustes = *leidos;
    if (puerto.isOpen())
        aplicarAjustes();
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
    if (modo < 0 || modo > 3)
        throw ErrorEjecucion("Modo de control de flujo no válido: " + std::to_string(modo));
    handshaking = modo;
    if (puerto.isOpen())
        aplicarAjustes();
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
    aplicarAjustes();
    if (!puerto.open(QIODevice::ReadWrite))
        throw ErrorPuerto(dispositivo(), puerto.error(), puerto.errorString());
    aplicarAjustes();
    puerto.setDataTerminalReady(dtrEnable);
    puerto.clearError();
    recepcionAvisada = false;
}

void EnlaceSerie::aplicarAjustes()
{
    static constexpr QSerialPort::FlowControl flujo[] = {
        QSerialPort::NoFlowControl, QSerialPort::SoftwareControl,
        QSerialPort::HardwareControl, QSerialPort::HardwareControl};
    const bool ok = puerto.setBaudRate(ajustes.baudios) && puerto.setParity(ajustes.paridad)
        && puerto.setDataBits(ajustes.bitsDatos) && puerto.setStopBits(ajustes.bitsParada)
        && puerto.setFlowControl(flujo[handshaking]);
    if (!ok && puerto.isOpen())
        throw ErrorPuerto(dispositivo(), puerto.error(), puerto.errorString());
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
