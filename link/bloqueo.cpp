// SPDX-License-Identifier: GPL-3.0-or-later

#include "bloqueo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX

// A lock file is a few bytes; anything longer is no lock that a program wrote.
constexpr qint64 tamanoMaximo = 4096;

// The first word of the first line, where a written process id stands.
QByteArray pidEscrito(const QByteArray &contenido)
{
    return contenido.split('\n').constFirst().simplified().split(' ').constFirst();
}

bool esTextoDePid(const QByteArray &contenido)
{
    const QByteArray pid = pidEscrito(contenido);
    if (pid.isEmpty())
        return false;
    for (char c : pid)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The program's own name, from /proc where the system has it.
QString nombreDelProceso(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.read(64).trimmed());
}

// A zombie has ended and waits only for its parent to read its status: it
// holds no port. The state is the first field after the command's name,
// which is in brackets and may hold blanks and brackets itself.
bool esZombi(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linea = stat.read(1024);
    const qsizetype fin = linea.lastIndexOf(')');
    const char estado = fin >= 0 && fin + 2 < linea.size() ? linea.at(fin + 2) : '\0';
    return estado == 'Z' || estado == 'X';
}

bool procesoVivo(qint64 pid)
{
    // An id beyond the system's type is no process; cut down to it, 2^32
    // would become 0, which kill() takes for this process's own group.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // EPERM: it runs, as another user.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    return !esZombi(pid);
}

// What a lock that is no regular file is instead.
QString queEs(const QString &archivo, mode_t modo)
{
    if (S_ISLNK(modo))
        return QStringLiteral("es un enlace simbólico a %1").arg(QFileInfo(archivo).symLinkTarget());
    if (S_ISFIFO(modo))
        return QStringLiteral("es una tubería con nombre (FIFO)");
    if (S_ISDIR(modo))
        return QStringLiteral("es una carpeta");
    if (S_ISCHR(modo) || S_ISBLK(modo))
        return QStringLiteral("es un dispositivo");
    if (S_ISSOCK(modo))
        return QStringLiteral("es un socket");
    return QStringLiteral("no es un archivo");
}

DuenoBloqueo noEsArchivo(const QString &archivo, mode_t modo)
{
    DuenoBloqueo dueno;
    dueno.estado = DuenoBloqueo::Estado::NoEsArchivo;
    dueno.defecto = queEs(archivo, modo);
    return dueno;
}

DuenoBloqueo ilegible(const QString &defecto)
{
    DuenoBloqueo dueno;
    dueno.estado = DuenoBloqueo::Estado::Ilegible;
    dueno.defecto = defecto;
    return dueno;
}

#endif

} // namespace

DuenoBloqueo leerBloqueo(const QString &archivo)
{
    DuenoBloqueo dueno;
#ifdef Q_OS_UNIX
    if (archivo.isEmpty())
        return dueno;
    // A named pipe would block the opening for ever, and a link to a device
    // such as /dev/zero would never end: only a regular file is read, and
    // it is checked again once open, in case it was swapped in between.
    const QByteArray ruta = QFile::encodeName(archivo);
    struct stat datos = {};
    if (::lstat(ruta.constData(), &datos) != 0)
        return errno == ENOENT ? dueno : ilegible(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(datos.st_mode))
        return noEsArchivo(archivo, datos.st_mode);
    const int descriptor = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return dueno;
        return errno == ELOOP ? noEsArchivo(archivo, S_IFLNK) : ilegible(QString::fromLocal8Bit(std::strerror(errno)));
    }
    QFile bloqueo;
    if (!bloqueo.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return ilegible(bloqueo.errorString());
    }
    if (::fstat(descriptor, &datos) != 0 || !S_ISREG(datos.st_mode))
        return noEsArchivo(archivo, datos.st_mode);
    const QByteArray contenido = bloqueo.read(tamanoMaximo + 1);
    if (contenido.isEmpty())
        return ilegible(QStringLiteral("está vacío"));
    if (contenido.size() > tamanoMaximo)
        return ilegible(QStringLiteral("es demasiado largo para un archivo de bloqueo"));

    dueno.estado = DuenoBloqueo::Estado::Ilegible;
    dueno.defecto = QStringLiteral("no dice qué proceso lo tiene");
    QString nombreEscrito;
    if (esTextoDePid(contenido)) {
        const QList<QByteArray> lineas = contenido.split('\n');
        bool cabe = false;
        dueno.pid = pidEscrito(contenido).toLongLong(&cabe);
        if (!cabe) // more digits than any number holds: no process either
            dueno.pid = std::numeric_limits<qint64>::max();
        nombreEscrito = QString::fromUtf8(lineas.value(1).trimmed());
        const QString equipo = QString::fromUtf8(lineas.value(2).trimmed());
        if (!equipo.isEmpty() && equipo != QSysInfo::machineHostName())
            dueno.equipo = equipo;
    } else if (contenido.size() == qsizetype(sizeof(qint32))) {
        qint32 binario = 0;
        std::memcpy(&binario, contenido.constData(), sizeof binario);
        dueno.pid = binario;
    }
    if (dueno.pid <= 0)
        return dueno;
    dueno.defecto.clear();

    if (!dueno.equipo.isEmpty()) {
        dueno.estado = DuenoBloqueo::Estado::OtroEquipo;
        dueno.programa = nombreEscrito;
        return dueno;
    }
    if (!procesoVivo(dueno.pid)) {
        dueno.estado = DuenoBloqueo::Estado::Muerto;
        dueno.programa = nombreEscrito;
        return dueno;
    }
    dueno.estado = DuenoBloqueo::Estado::Vivo;
    dueno.programa = nombreDelProceso(dueno.pid);
    if (dueno.programa.isEmpty())
        dueno.programa = nombreEscrito;
#else
    Q_UNUSED(archivo);
#endif
    return dueno;
}

QString rutaReal(const QString &dispositivo)
{
#ifdef Q_OS_UNIX
    // The serial port takes a bare name ("ttyUSB0") for one under /dev/.
    QString ruta = dispositivo;
    if (!ruta.startsWith(QLatin1Char('/')) && !ruta.startsWith(QLatin1String("./"))
        && !ruta.startsWith(QLatin1String("../")))
        ruta.prepend(QLatin1String("/dev/"));
    const QString real = QFileInfo(ruta).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(ruta) : real;
#else
    return dispositivo;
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
    // The folders, in order, that the serial port looks at, and its rule
    // for choosing one.
    for (const char *carpeta : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                                "/var/lock/lockdev", "/run/lock"}) {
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

bool carpetaDeSoloLectura(const QString &archivo)
{
#ifdef Q_OS_UNIX
    const QByteArray carpeta = QFile::encodeName(QFileInfo(archivo).path());
    return ::access(carpeta.constData(), W_OK) != 0 && errno == EROFS;
#else
    Q_UNUSED(archivo);
    return false;
#endif
}

#ifdef Q_OS_UNIX

namespace {

// The process that holds a flock on the file open as `descriptor`, as
// /proc/locks lists it: "1: FLOCK  ADVISORY  WRITE 4242 00:19:3 0 EOF",
// the file given by its file system's device numbers (hexadecimal) and its
// inode. Lines with "->" are programs still waiting for a lock.
qint64 pidQueBloquea(int descriptor)
{
    struct stat datos = {};
    if (::fstat(descriptor, &datos) != 0)
        return 0;
    const QByteArray archivo = QString::asprintf("%02x:%02x:%lu", major(datos.st_dev), minor(datos.st_dev),
                                                 static_cast<unsigned long>(datos.st_ino))
                                   .toLatin1();
    QFile bloqueos(QStringLiteral("/proc/locks"));
    if (!bloqueos.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // A busy system lists a few hundred locks; the bound keeps a read of
    // /proc from running away all the same. (A file of /proc has no size:
    // it ends where a read brings nothing.)
    for (int linea = 0; linea < 100000; ++linea) {
        const QByteArray texto = bloqueos.readLine(512);
        if (texto.isEmpty())
            break;
        const QList<QByteArray> campos = texto.simplified().split(' ');
        if (campos.size() >= 6 && campos[1] == "FLOCK" && campos[5] == archivo)
            return campos[4].toLongLong();
    }
    return 0;
}

} // namespace

bool BloqueoDispositivo::tomar(const QString &dispositivo, DuenoBloqueo *dueno)
{
    soltar();
    descriptor = ::open(QFile::encodeName(dispositivo).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return true;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return true;
    const int error = errno;
    if (error == EWOULDBLOCK) {
        dueno->estado = DuenoBloqueo::Estado::Vivo;
        dueno->pid = pidQueBloquea(descriptor);
        dueno->programa = dueno->pid > 0 ? nombreDelProceso(dueno->pid) : QString();
    }
    soltar();
    // A device without flock (some file systems lack it) keeps the lock file alone.
    return error != EWOULDBLOCK;
}

void BloqueoDispositivo::soltar()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

#else

bool BloqueoDispositivo::tomar(const QString &, DuenoBloqueo *)
{
    return true;
}

void BloqueoDispositivo::soltar() { }

#endif
