#include "enlaceserie.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#endif

std::optional<AjustesLinea> leerAjustes(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char(','));
    if (partes.size() != 4)
        return std::nullopt;

    AjustesLinea ajustes;
    bool esNumero = false;
    ajustes.baudios = partes[0].trimmed().toInt(&esNumero);
    if (!esNumero || ajustes.baudios <= 0)
        return std::nullopt;

    const QString paridad = partes[1].trimmed().toLower();
    if (paridad == QLatin1String("n"))
        ajustes.paridad = QSerialPort::NoParity;
    else if (paridad == QLatin1String("e"))
        ajustes.paridad = QSerialPort::EvenParity;
    else if (paridad == QLatin1String("o"))
        ajustes.paridad = QSerialPort::OddParity;
    else if (paridad == QLatin1String("m"))
        ajustes.paridad = QSerialPort::MarkParity;
    else if (paridad == QLatin1String("s"))
        ajustes.paridad = QSerialPort::SpaceParity;
    else
        return std::nullopt;

    const int bits = partes[2].trimmed().toInt(&esNumero);
    if (!esNumero || bits < 5 || bits > 8)
        return std::nullopt;
    ajustes.bitsDatos = QSerialPort::DataBits(bits);

    const QString parada = partes[3].trimmed();
    if (parada == QLatin1String("1"))
        ajustes.bitsParada = QSerialPort::OneStop;
    else if (parada == QLatin1String("1.5"))
        ajustes.bitsParada = QSerialPort::OneAndHalfStop;
    else if (parada == QLatin1String("2"))
        ajustes.bitsParada = QSerialPort::TwoStop;
    else
        return std::nullopt;
    return ajustes;
}

QString dispositivoDelPuerto(int puerto)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(puerto);
#else
    return QStringLiteral("/dev/ttyS%1").arg(puerto - 1);
#endif
}

QString archivoDeBloqueo(const QString &dispositivo)
{
#ifdef Q_OS_UNIX
    QString nombre = dispositivo;
    if (nombre.startsWith(QLatin1String("/dev/")))
        nombre.remove(0, 5);
    nombre.replace(QLatin1Char('/'), QLatin1Char('_'));
    nombre.prepend(QLatin1String("/LCK.."));
    // The folders, in order, that the serial port looks at.
    for (const char *carpeta : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp"}) {
        const QFileInfo info(QString::fromLatin1(carpeta));
        const QString archivo = info.filePath() + nombre;
        if (info.isReadable() && (QFile::exists(archivo) || info.isWritable()))
            return archivo;
    }
#else
    Q_UNUSED(dispositivo);
#endif
    return QString();
}

bool bloqueoAbandonado(const QString &archivo)
{
#ifdef Q_OS_UNIX
    QFile bloqueo(archivo);
    if (archivo.isEmpty() || !bloqueo.open(QIODevice::ReadOnly))
        return false;
    bool esNumero = false;
    const qint64 pid = bloqueo.readLine().trimmed().toLongLong(&esNumero);
    return esNumero && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    Q_UNUSED(archivo);
    return false;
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

ErrorEnlacePerdido::ErrorEnlacePerdido(const QString &otroExtremo, bool porRed)
    : ErrorEjecucion(QStringLiteral("Se perdió la conexión con el otro equipo por %1").arg(otroExtremo).toStdString())
    , otroExtremo(otroExtremo)
    , porRed(porRed)
{
}

// ---------------------------------------------------------------------------
// Transports

Transporte::~Transporte() = default;

bool Transporte::escribir(const QByteArray &bytes)
{
    QIODevice *dispositivo = canal();
    return dispositivo && dispositivo->write(bytes) == bytes.size();
}

void Transporte::seguir(QIODevice *dispositivo)
{
    connect(dispositivo, &QIODevice::readyRead, this, &Transporte::llegaron);
    connect(dispositivo, &QIODevice::bytesWritten, this, [this, dispositivo] {
        if (dispositivo->bytesToWrite() == 0)
            emit vaciado();
    });
}

TransporteSerie::TransporteSerie(QObject *parent)
    : Transporte(parent)
{
    seguir(&puerto);
    connect(&puerto, &QSerialPort::errorOccurred, this, &TransporteSerie::alFallar);
}

void TransporteSerie::abrir(const QString &dispositivo, qint64 bufferLectura)
{
    comprobarQueEsUnPuerto(dispositivo);
    nombre = dispositivo;
    puerto.setPortName(dispositivo);
    puerto.setReadBufferSize(bufferLectura);
    if (!puerto.open(QIODevice::ReadWrite)) {
        ErrorPuerto error(dispositivo, puerto.error(), puerto.errorString());
        // The serial port removes a lock file whose program no longer runs;
        // one that stays was made by another user in a folder where this
        // user may remove only their own files.
        const QString bloqueo = archivoDeBloqueo(dispositivo);
        if (error.codigo == QSerialPort::PermissionError && bloqueoAbandonado(bloqueo))
            error.bloqueoAbandonado = bloqueo;
        throw error;
    }
}

QIODevice *TransporteSerie::canal() const
{
    return puerto.isOpen() ? const_cast<QSerialPort *>(&puerto) : nullptr;
}

void TransporteSerie::alFallar(QSerialPort::SerialPortError error)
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
    emit fallo(std::make_exception_ptr(ErrorEnlacePerdido(nombre, false)));
}

// ---------------------------------------------------------------------------
// The link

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
    connect(via.get(), &Transporte::estado, this, &EnlaceSerie::estado);
}

const QSerialPort &EnlaceSerie::puertoSerie() const
{
    const QSerialPort *puerto = via->puertoSerie();
    if (!puerto)
        qFatal("EnlaceSerie::puertoSerie: the link does not run on a serial port");
    return *puerto;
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
    if (via->abierto())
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
    if (via->abierto())
        aplicarAjustes();
}

void EnlaceSerie::setDTREnable(bool activo)
{
    dtrEnable = activo;
    // Devices without modem-control lines, such as pseudo-terminals, refuse
    // this: that is no error for a three-wire null-modem link.
    QSerialPort *puerto = via->puertoSerie();
    if (puerto && puerto->isOpen())
        puerto->setDataTerminalReady(activo);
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
    aplicarAjustes();
    via->abrir(dispositivo(), inBufferSize);
    aplicarAjustes();
    if (QSerialPort *puerto = via->puertoSerie()) {
        puerto->setDataTerminalReady(dtrEnable);
        puerto->clearError();
    }
}

void EnlaceSerie::aplicarAjustes()
{
    // Over a network there is no line to set: the settings are kept all the same.
    QSerialPort *puerto = via->puertoSerie();
    if (!puerto)
        return;
    static constexpr QSerialPort::FlowControl flujo[] = {
        QSerialPort::NoFlowControl, QSerialPort::SoftwareControl,
        QSerialPort::HardwareControl, QSerialPort::HardwareControl};
    const bool ok = puerto->setBaudRate(ajustes.baudios) && puerto->setParity(ajustes.paridad)
        && puerto->setDataBits(ajustes.bitsDatos) && puerto->setStopBits(ajustes.bitsParada)
        && puerto->setFlowControl(flujo[handshaking]);
    if (!ok && puerto->isOpen())
        throw ErrorPuerto(dispositivo(), puerto->error(), puerto->errorString());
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
        throw ErrorEjecucion(QStringLiteral("No se pudo enviar por %1: %2")
                                 .arg(this->dispositivo(), dispositivo ? dispositivo->errorString() : QString())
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
