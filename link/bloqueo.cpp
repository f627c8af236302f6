// SPDX-License-Identifier: GPL-3.0-or-later

#include "bloqueo.h"

#include <QFile>
#include <QList>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/types.h>
#endif

namespace {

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
    return QString::fromLocal8Bit(comm.readAll().trimmed());
}

bool procesoVivo(qint64 pid)
{
#ifdef Q_OS_UNIX
    // EPERM: it runs, as another user.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

} // namespace

DuenoBloqueo leerBloqueo(const QString &archivo)
{
    DuenoBloqueo dueno;
    QFile bloqueo(archivo);
    if (archivo.isEmpty() || !bloqueo.exists())
        return dueno;
    dueno.estado = DuenoBloqueo::Estado::Ilegible;
    if (!bloqueo.open(QIODevice::ReadOnly))
        return dueno;
    const QByteArray contenido = bloqueo.read(tamanoMaximo);

    QString nombreEscrito;
    if (esTextoDePid(contenido)) {
        const QList<QByteArray> lineas = contenido.split('\n');
        dueno.pid = pidEscrito(contenido).toLongLong();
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

    if (!dueno.equipo.isEmpty()) {
        dueno.estado = DuenoBloqueo::Estado::OtroEquipo;
        dueno.programa = nombreEscrito;
        return dueno;
    }
    dueno.estado = procesoVivo(dueno.pid) ? DuenoBloqueo::Estado::Vivo : DuenoBloqueo::Estado::Muerto;
    dueno.programa = nombreDelProceso(dueno.pid);
    if (dueno.programa.isEmpty())
        dueno.programa = nombreEscrito;
    return dueno;
}
