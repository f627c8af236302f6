// SPDX-License-Identifier: GPL-3.0-or-later

#include "transporteserie.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A serial port is a character device. A folder, a named pipe or a plain
// file named by mistake would otherwise fail with a vague or misleading system error.
void comprobarQueEsUnPuerto(const QString &dispositivo, const QString &real)
{
#ifdef Q_OS_UNIX
    struct stat datos = {};
    if (::stat(QFile::encodeName(real).constData(), &datos) != 0 || S_ISCHR(datos.st_mode))
        return;
    const QString que = S_ISDIR(datos.st_mode) ? QStringLiteral("es una carpeta")
        : S_ISFIFO(datos.st_mode)              ? QStringLiteral("es una tubería con nombre (FIFO), no un dispositivo")
                                               : QStringLiteral("es un archivo, no un dispositivo");
    throw ErrorPuerto(dispositivo, QSerialPort::UnsupportedOperationError, que);
#else
    Q_UNUSED(dispositivo);
    Q_UNUSED(real);
#endif
}

// Qt's serial port counts a lock as left behind when it lacks Qt's own
// program-name line, or was written on another computer, or holds a binary
// process id, and replaces it: it would then open a port that another
// program holds, and remove that program's lock on its way out. It would
// also read a lock that is a named pipe or a link to a device for ever. The
// lock is read here first: one whose program runs, or that another computer
// wrote, is left alone and the port unopened; one left behind is removed;
// one that is no lock a program wrote is reported and left alone. Only a
// port with no lock file at all reaches the serial port's own lock.
//
// Between this check and the serial port's own lock, another program may
// still put a lock in place: that window stays, as narrow as two calls.
void respetarBloqueo(const QString &dispositivo, const QString &real)
{
#ifdef Q_OS_UNIX
    const QString archivo = archivoDeBloqueo(real);
    const DuenoBloqueo dueno = leerBloqueo(archivo);
    const auto rechazo = [&](const QString &razon) {
        ErrorPuerto error(dispositivo, QSerialPort::PermissionError, razon);
        error.archivoBloqueo = archivo;
        error.dueno = dueno;
        return error;
    };
    switch (dueno.estado) {
    case DuenoBloqueo::Estado::Vivo:
    case DuenoBloqueo::Estado::OtroEquipo: {
        const QString donde = dueno.equipo.isEmpty() ? QString() : QStringLiteral(" del equipo ") + dueno.equipo;
        throw rechazo(QStringLiteral("lo tiene el proceso %1%2 (%3)").arg(dueno.pid).arg(donde, archivo));
    }
    case DuenoBloqueo::Estado::Muerto: {
        if (::unlink(QFile::encodeName(archivo).constData()) == 0 || errno == ENOENT)
            return;
        const int porQue = errno;
        ErrorPuerto error = rechazo(QStringLiteral("no se pudo borrar su archivo de bloqueo abandonado %1 (%2)")
                                        .arg(archivo, QString::fromLocal8Bit(std::strerror(porQue))));
        error.carpetaSoloLectura = porQue == EROFS;
        throw error;
    }
    case DuenoBloqueo::Estado::Ilegible:
    case DuenoBloqueo::Estado::NoEsArchivo: {
        ErrorPuerto error = rechazo(QStringLiteral("su archivo de bloqueo %1 %2").arg(archivo, dueno.defecto));
        error.carpetaSoloLectura = carpetaDeSoloLectura(archivo);
        throw error;
    }
    case DuenoBloqueo::Estado::Libre: return;
    }
#else
    Q_UNUSED(dispositivo);
    Q_UNUSED(real);
#endif
}

} // namespace

ErrorPuerto::ErrorPuerto(const QString &dispositivo, QSerialPort::SerialPortError codigo, const QString &razon)
    : ErrorEjecucion(QStringLiteral("No se pudo abrir %1: %2").arg(dispositivo, razon).toStdString())
    , dispositivo(dispositivo)
    , codigo(codigo)
    , razon(razon)
{
}

TransporteSerie::TransporteSerie(QObject *parent)
    : Transporte(parent)
{
    seguir(&puerto);
    connect(&puerto, &QSerialPort::errorOccurred, this, &TransporteSerie::alFallar);
}

void TransporteSerie::abrir(const QString &dispositivo, qint64 bufferLectura)
{
    // One device has many names (//dev/pts/3, a /dev/serial/by-id/ link):
    // its real path names its lock, is checked, and is opened, so that every
    // name of it meets the same lock. The player's name stays in messages.
    const QString real = rutaReal(dispositivo);
    comprobarQueEsUnPuerto(dispositivo, real);
    respetarBloqueo(dispositivo, real);
    nombre = dispositivo;
    // Today's serial tools lock the device itself instead of writing a lock
    // file. Taken on a descriptor of its own before the serial port opens,
    // the lock refuses a held port before its line is touched, and keeps
    // those tools off the port while the game plays.
    DuenoBloqueo dueno;
    if (!bloqueoDispositivo.tomar(real, &dueno)) {
        QString quien = QStringLiteral("otro programa");
        if (dueno.pid > 0)
            quien = dueno.programa.isEmpty() ? QStringLiteral("el proceso %1").arg(dueno.pid)
                                             : QStringLiteral("%1, PID %2").arg(dueno.programa).arg(dueno.pid);
        ErrorPuerto error(dispositivo, QSerialPort::PermissionError,
                          QStringLiteral("el dispositivo lo tiene bloqueado %1").arg(quien));
        error.bloqueoDelDispositivo = true;
        error.dueno = dueno;
        throw error;
    }
    puerto.setPortName(real);
    puerto.setReadBufferSize(bufferLectura);
    if (!puerto.open(QIODevice::ReadWrite)) {
        bloqueoDispositivo.soltar();
        QString razon = puerto.errorString();
        // The serial port's own lock refused it: a lock put in place after
        // the check above. Its words do not name the file.
        if (puerto.error() == QSerialPort::PermissionError && razon.contains(QLatin1String("lock")))
            razon += QStringLiteral(": ") + archivoDeBloqueo(real);
        throw ErrorPuerto(dispositivo, puerto.error(), razon);
    }
}

void TransporteSerie::cerrar()
{
    puerto.close();
    bloqueoDispositivo.soltar();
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
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError && error != QSerialPort::WriteError)
        return;
    cerrar();
    emit fallo(std::make_exception_ptr(ErrorEnlacePerdido(nombre, false)));
}

std::optional<QString> TransporteSerie::ajustarLinea(const LineaPedida &linea)
{
    static constexpr QSerialPort::FlowControl flujo[] = {QSerialPort::NoFlowControl, QSerialPort::SoftwareControl,
                                                         QSerialPort::HardwareControl, QSerialPort::HardwareControl};
    const AjustesLinea &ajustes = linea.ajustes;
    const qint32 handshaking = linea.handshaking;
    const auto rechazo
        = [&](ParteLinea parte) { return std::optional<QString>(describirAjuste(parte, ajustes, handshaking)); };
    // A closed port only keeps what it is told. On an open one a setter
    // fails when the device refused the whole change; Qt's error says
    // nothing more, and alFallar has cleared it by now anyway.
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
    if (!puerto.isOpen())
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
    const std::optional<LineaDispositivo> leida = leerLinea(puerto.handle(), &razon);
    if (!leida)
        return QStringLiteral("que se lean sus ajustes (%1)").arg(razon);
    if (const std::optional<ParteLinea> parte = ajusteNoRetenido(*leida, ajustes, handshaking))
        return rechazo(*parte);
#else
    if (handshaking == controlRtsCtsYXonXoff)
        return rechazo(ParteLinea::controlFlujo);
#endif
    // Devices without modem-control lines, such as pseudo-terminals, refuse
    // DTR: that is no error for a three-wire null-modem link.
    puerto.setDataTerminalReady(linea.dtr);
    puerto.clearError();
    return std::nullopt;
}
