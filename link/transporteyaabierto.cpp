// SPDX-License-Identifier: GPL-3.0-or-later

#include "transporteyaabierto.h"

// The wrapped transport comes in with the report it last gave; the link gets that report again
// once it opens this wrapper.
TransporteYaAbierto::TransporteYaAbierto(std::unique_ptr<Transporte> abierto,
                                         const std::optional<SucesoEnlace> &contado)
    : via(std::move(abierto))
    , ultimo(contado)
{
    // The former Qt parent is dropped, so only `via` owns the wrapped transport, and it goes when
    // this object does.
    via->setParent(nullptr);
    connect(via.get(), &Transporte::llegaron, this, &Transporte::llegaron);
    connect(via.get(), &Transporte::vaciado, this, &Transporte::vaciado);
    connect(via.get(), &Transporte::fallo, this, &Transporte::fallo);
    // Until the link opens it, each report replaces the kept one, so only the latest is replayed;
    // it is forwarded at once either way.
    connect(via.get(), &Transporte::suceso, this, [this](const SucesoEnlace &ocurrido) {
        if (!tomado)
            ultimo = ocurrido;
        emit suceso(ocurrido);
    });
}

TransporteYaAbierto::~TransporteYaAbierto() = default;

void TransporteYaAbierto::abrir(const QString &, qint64)
{
    tomado = true;
    // Told once the link that opened it is ready to hear, as a way that
    // opens now would tell it.
    QMetaObject::invokeMethod(this, &TransporteYaAbierto::contarPendiente, Qt::QueuedConnection);
}

void TransporteYaAbierto::cerrar()
{
    tomado = false;
    via->cerrar();
}

void TransporteYaAbierto::contarPendiente()
{
    // The queued call may run after the link or the way has closed; then nothing is replayed.
    if (!abierto())
        return;
    // std::exchange empties `ultimo`, so a report is replayed only once.
    if (ultimo)
        emit suceso(*std::exchange(ultimo, std::nullopt));
    // Bytes that reached the way's buffer before the link was listening raise llegaron again, so
    // the link reads them.
    if (QIODevice *dispositivo = via->canal(); dispositivo && dispositivo->bytesAvailable() > 0)
        emit llegaron();
}
