// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "transporte.h"

#include <memory>
#include <optional>

// A transport that was opened, and may have reached the other computer,
// before the link took it: the start dialog exchanges the codes of a game
// across the internet and finds the path before the game window opens.
// The link opens it as any other; opening leaves the way as it is (its read
// buffer too) and tells the link, in the next turn of the event loop, what
// it missed: the last thing the way told before it was handed over, and the
// bytes that arrived. Everything else is the way's own.
class TransporteYaAbierto : public Transporte
{
    Q_OBJECT

public:
    TransporteYaAbierto(std::unique_ptr<Transporte> abierto, const std::optional<SucesoEnlace> &contado);
    ~TransporteYaAbierto() override;

    void abrir(const QString &dispositivo, qint64 bufferLectura) override;
    void cerrar() override;
    bool abierto() const override { return tomado && via->abierto(); }
    QIODevice *canal() const override { return via->canal(); }
    bool escribir(const QByteArray &bytes) override { return via->escribir(bytes); }
    std::optional<QString> ajustarLinea(const LineaPedida &linea) override { return via->ajustarLinea(linea); }
    QString otroExtremo(const QString &dispositivo) const override { return via->otroExtremo(dispositivo); }
    bool hayOtroEquipo() const override { return via->hayOtroEquipo(); }

private:
    void contarPendiente();

    std::unique_ptr<Transporte> via;
    bool tomado = false;                // the link has opened it
    std::optional<SucesoEnlace> ultimo; // the way's last report before that
};
