// SPDX-License-Identifier: GPL-3.0-or-later

#include "transporte.h"

ErrorEnlacePerdido::ErrorEnlacePerdido(const QString &otroExtremo, bool porRed, bool antesDeRecibir)
    : ErrorEjecucion(QStringLiteral("Se perdió la conexión con el otro equipo por %1").arg(otroExtremo).toStdString())
    , otroExtremo(otroExtremo)
    , porRed(porRed)
    , antesDeRecibir(antesDeRecibir)
{
}

ErrorRed::ErrorRed(Causa causa, const QString &donde, const QString &razon)
    : ErrorEjecucion(QStringLiteral("Conexión de red %1: %2").arg(donde, razon).toStdString())
    , causa(causa)
    , donde(donde)
    , razon(razon)
{
}

Transporte::~Transporte() = default;

bool Transporte::escribir(const QByteArray &bytes)
{
    QIODevice *dispositivo = canal();
    // A missing channel and a short write are both reported as a refusal: writing 10 bytes when
    // write returns 6 gives false.
    return dispositivo && dispositivo->write(bytes) == bytes.size();
}

std::optional<QString> Transporte::ajustarLinea(const LineaPedida &)
{
    // Having no line, the base transport has no setting the device failed to take.
    return std::nullopt;
}

QString Transporte::otroExtremo(const QString &dispositivo) const
{
    return dispositivo;
}

void Transporte::seguir(QIODevice *dispositivo)
{
    connect(dispositivo, &QIODevice::readyRead, this, &Transporte::llegaron);
    // bytesWritten can fire while part of the data is still queued. vaciado is raised only once
    // the device's queue reaches zero.
    connect(dispositivo, &QIODevice::bytesWritten, this, [this, dispositivo] {
        if (dispositivo->bytesToWrite() == 0)
            emit vaciado();
    });
}
