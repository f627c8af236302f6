// SPDX-License-Identifier: GPL-3.0-or-later

#include "programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <unistd.h>

// Starts the program with the system environment plus the offscreen platform. With `como` set, its
// first word becomes the program run, followed by the rest of `como`, then `ejecutable` and its
// arguments: "setpriv --reuid=nobody" gives setpriv with {"--reuid=nobody", ejecutable, ...};
// blanks inside quotes are split too.
void arrancar(QProcess &programa, const QString &ejecutable, const QStringList &argumentos, const QString &como)
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    programa.setProcessEnvironment(entorno);
    if (como.isEmpty()) {
        programa.start(ejecutable, argumentos);
        return;
    }
    QStringList orden = como.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString primero = orden.takeFirst();
    programa.start(primero, orden + QStringList{ejecutable} + argumentos);
}

void arrancarSinPantalla(QProcess &programa, const QString &ejecutable, const QStringList &argumentos)
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        entorno.remove(QString::fromLatin1(variable));
    programa.setProcessEnvironment(entorno);
    programa.start(ejecutable, argumentos);
}

double cpuDe(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command name, which is in parentheses.
    const QByteArray linea = stat.readAll();
    // The search starts from the last ')' because the command name may itself hold spaces or
    // parentheses; after ") " the first field is the state, so indexes 11 and 12 are utime and
    // stime, counted in clock ticks.
    const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(campos.value(11).toLongLong() + campos.value(12).toLongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

qint64 memoriaResidenteKb(qint64 pid)
{
    QFile estado(QStringLiteral("/proc/%1/status").arg(pid));
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n'))
        if (linea.startsWith("VmRSS:"))
            return linea.mid(6).simplified().split(' ').constFirst().toLongLong();
    return -1;
}

bool tieneAbierto(qint64 pid, const QString &dispositivo)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // Each entry of the fd directory links to what the descriptor has open; the target must equal
    // `dispositivo` exactly, such as the pts path, for a match.
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == dispositivo)
            return true;
    return false;
}

bool esperaEventos(qint64 pid)
{
    QFile espera(QStringLiteral("/proc/%1/wchan").arg(pid));
    // wchan names the kernel function the thread sleeps in; any name containing "poll" counts as
    // waiting, and a process that is gone gives false.
    return espera.open(QIODevice::ReadOnly) && espera.readAll().contains("poll");
}
