// SPDX-License-Identifier: GPL-3.0-or-later

// 3. Start-up and memory: from the start of the process to its window's
// first paint, and the resident memory then, for the game and for a bare
// Qt window, in alternating runs.

#include "medidas.h"

#include "apoyo/pseudoterminal.h"

#include <QProcess>

#include <memory>
#include <stdexcept>

namespace {

struct Arranque
{
    double ms = 0;
    double rssKb = 0;
};

Arranque arrancar(const QString &programa, const QStringList &argumentos)
{
    QProcess proceso;
    proceso.setProgram(programa);
    proceso.setArguments(argumentos);
    // What the program says on stderr (the offscreen platform's notices)
    // is shown only when the run fails.
    proceso.setProcessChannelMode(QProcess::SeparateChannels);
    const Reloj::time_point inicio = Reloj::now();
    proceso.start();
    const bool termino = proceso.waitForFinished(20000);
    if (!termino) {
        proceso.kill();
        proceso.waitForFinished(2000);
    }
    const QList<QByteArray> campos = proceso.readAllStandardOutput().trimmed().split(' ');
    if (!termino || campos.size() != 3 || campos[0] != "primera-pintura")
        throw std::runtime_error("no first paint from " + programa.toStdString() + ": "
                                 + proceso.readAllStandardError().toStdString());
    const Reloj::time_point pintada{std::chrono::nanoseconds(campos[1].toLongLong())};
    return {msEntre(inicio, pintada), campos[2].toDouble()};
}

QString cociente(double valor, double referencia)
{
    return QStringLiteral("%1x").arg(valor / referencia, 0, 'f', 2);
}

// Within 1.25 times the bare window, or by how much it is missed.
QString cumple(double valor, double referencia, const QString &exceso)
{
    return valor <= 1.25 * referencia ? QStringLiteral("yes") : QStringLiteral("no (by %1)").arg(exceso);
}

} // namespace

void medirArranque(const Opciones &opciones, std::vector<Fila> &tabla)
{
    std::vector<double> msJuego, msVacia, msTexto, rssJuego, rssVacia, rssTexto;
    // One run of each first, not counted: it reads the libraries and fonts
    // from disk into the page cache.
    for (int i = -1; i < opciones.arranques; ++i) {
        // Each run opens a fresh pseudo-terminal, one end of a cable whose
        // other end nobody plays.
        Pseudoterminal cable;
        const Arranque vacia = arrancar(opciones.rutaVentanaVacia, {});
        const Arranque texto = arrancar(opciones.rutaVentanaVacia, {QStringLiteral("--texto")});
        const Arranque juego = arrancar(opciones.rutaSerpientes, {QStringLiteral("--port"), cable.dispositivo()});
        if (i < 0)
            continue;
        msVacia.push_back(vacia.ms);
        msTexto.push_back(texto.ms);
        rssTexto.push_back(texto.rssKb);
        msJuego.push_back(juego.ms);
        rssVacia.push_back(vacia.rssKb);
        rssJuego.push_back(juego.rssKb);
    }
    const Resumen tJuego = resumir(msJuego), tVacia = resumir(msVacia);
    const Resumen mJuego = resumir(rssJuego), mVacia = resumir(rssVacia);
    const Resumen tTexto = resumir(msTexto), mTexto = resumir(rssTexto);
    const QString corridas = QStringLiteral("median of %1 runs").arg(opciones.arranques);
    tabla.push_back(
        {QStringLiteral("3. Start to first paint, serpientes (%1)").arg(corridas),
         ms(tJuego.mediana, 1) + QStringLiteral(" (%1)").arg(cociente(tJuego.mediana, tVacia.mediana)),
         QStringLiteral("≤ 1.25x bare = %1").arg(ms(1.25 * tVacia.mediana, 1)),
         QStringLiteral("bare window: %1 (runs %2-%3; serpientes %4-%5)")
             .arg(ms(tVacia.mediana, 1), QString::number(tVacia.minimo, 'f', 1), QString::number(tVacia.maximo, 'f', 1),
                  QString::number(tJuego.minimo, 'f', 1), QString::number(tJuego.maximo, 'f', 1)),
         cumple(tJuego.mediana, tVacia.mediana, ms(tJuego.mediana - 1.25 * tVacia.mediana, 1))});
    tabla.push_back({QStringLiteral("3. Resident memory at first paint, serpientes (%1)").arg(corridas),
                     mb(mJuego.mediana) + QStringLiteral(" (%1)").arg(cociente(mJuego.mediana, mVacia.mediana)),
                     QStringLiteral("≤ 1.25x bare = %1").arg(mb(1.25 * mVacia.mediana)),
                     QStringLiteral("bare window: %1").arg(mb(mVacia.mediana)),
                     cumple(mJuego.mediana, mVacia.mediana, mb(mJuego.mediana - 1.25 * mVacia.mediana, 2))});
    // Not a goal: how much of the difference any window with text pays.
    tabla.push_back({QStringLiteral("3. The bare window with one line of text (%1)").arg(corridas),
                     QStringLiteral("%1 (%2), %3 (%4)")
                         .arg(ms(tTexto.mediana, 1), cociente(tTexto.mediana, tVacia.mediana), mb(mTexto.mediana),
                              cociente(mTexto.mediana, mVacia.mediana)),
                     QStringLiteral("- (no goal)"), QStringLiteral("its fonts are loaded for the text"),
                     QStringLiteral("-")});
}
