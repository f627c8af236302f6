// SPDX-License-Identifier: GPL-3.0-or-later

#include "medidas.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numeric>

double msEntre(Reloj::time_point desde, Reloj::time_point hasta)
{
    // Subtracting the two steady_clock points gives a double count of milliseconds, negative when
    // hasta comes before desde.
    return std::chrono::duration<double, std::milli>(hasta - desde).count();
}

bool AplicacionVigilada::notify(QObject *receptor, QEvent *evento)
{
    // Deliveries nested inside a handler come through here too, so each hook runs once per level
    // of nesting.
    if (antesDelEvento)
        antesDelEvento(receptor, evento);
    const bool resultado = QApplication::notify(receptor, evento);
    if (trasElEvento)
        trasElEvento(receptor, evento);
    return resultado;
}

AplicacionVigilada &aplicacion()
{
    // Requires that the running application was created as an AplicacionVigilada, or the cast is
    // wrong.
    return *static_cast<AplicacionVigilada *>(QCoreApplication::instance());
}

bool esperar(const std::function<bool()> &listo, int ms)
{
    const QDeadlineTimer plazo(ms, Qt::PreciseTimer);
    // One wake-up at the deadline, so that a wait with no event still ends;
    // nothing else ticks while the figures are taken.
    QTimer despertador;
    despertador.setSingleShot(true);
    despertador.setTimerType(Qt::PreciseTimer);
    despertador.start(ms);
    while (!listo()) {
        // The deadline is checked only after listo fails, so a condition already true returns true
        // even when ms is 0.
        if (plazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void vaciarEventos()
{
    // Three passes, so that events posted while earlier ones are handled get their turn too.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

Resumen resumir(std::vector<double> valores)
{
    Resumen r;
    // No samples gives every figure zero and muestras 0.
    if (valores.empty())
        return r;
    std::sort(valores.begin(), valores.end());
    const auto rango = [&](double fraccion) {
        // Nearest rank: the smallest sample with at least `fraccion` of them at or below it.
        const auto rango = std::size_t(std::ceil(fraccion * double(valores.size())));
        // With 5 samples, the median is rank ceil(2.5)=3, valores[2], and p99 is rank
        // ceil(4.95)=5, the maximum.
        return valores[std::clamp<std::size_t>(rango, 1, valores.size()) - 1];
    };
    r.muestras = int(valores.size());
    r.mediana = rango(0.5);
    r.p99 = rango(0.99);
    r.media = std::accumulate(valores.begin(), valores.end(), 0.0) / double(valores.size());
    r.minimo = valores.front();
    r.maximo = valores.back();
    return r;
}

QString ms(double valor, int decimales)
{
    return QStringLiteral("%1 ms").arg(valor, 0, 'f', decimales);
}

QString us(double valor)
{
    // Below 100 µs one decimal is kept, e.g. 42.37 gives "42.4 µs", while 250.6 gives "251 µs".
    return QStringLiteral("%1 µs").arg(valor, 0, 'f', valor < 100 ? 1 : 0);
}

QString mb(double kib, int decimales)
{
    return QStringLiteral("%1 MiB").arg(kib / 1024.0, 0, 'f', decimales);
}
