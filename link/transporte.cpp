// SPDX-License-Identifier: GPL-3.0-or-later

#include "transporte.h"

Transporte::~Transporte() = default;

bool Transporte::escribir(const QByteArray &bytes)
{
    QIODevice *dispositivo = canal();
    return dispositivo && dispositivo->write(bytes) == bytes.size();
}

std::optional<QString> Transporte::ajustarLinea(const LineaPedida &)
{
    return std::nullopt;
}

QString Transporte::otroExtremo(const QString &dispositivo) const
{
    return dispositivo;
}

void Transporte::seguir(QIODevice *dispositivo)
{
    connect(dispositivo, &QIODevice::readyRead, this, &Transporte::llegaron);
    connect(dispositivo, &QIODevice::bytesWritten, this, [this, dispositivo] {
        if (dispositivo->bytesToWrite() == 0)
            emit vaciado();
    });
}
