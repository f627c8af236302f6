// SPDX-License-Identifier: GPL-3.0-or-later

#include "programa.h"

#include <QProcessEnvironment>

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
