// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Connections turned away, as told in the terminal. A port scanner or a
// storm of connections must not fill it: the first is told at once, and
// those that follow within a second are counted and told as one line, at
// most one line a second.
class AvisoRechazos : public QObject
{
public:
    static constexpr int intervalo = 1000; // ms between two lines at most

    // `escribir` takes each line; stderr by default.
    explicit AvisoRechazos(std::function<void(const QString &)> escribir = {}, QObject *parent = nullptr);

    // A connection was turned away; `texto` says from where.
    void rechazada(const QString &texto);
    // The end of the quiet second: the refusals counted meanwhile, if any,
    // are told now. The timer's tick, or a test's.
    void alCumplirse();

    const QTimer &temporizador() const { return silencio; }

private:
    std::function<void(const QString &)> escribir;
    QTimer silencio;
    int callados = 0; // refusals counted and not told yet
    QString ultimo;   // the last of them
};
