// 1. Roll latency: from the click on "&Tirar Dado" in one window to the
// other window's receive handler turning Timer2 on (token 2's walk starts).
// The path is the game's own: click -> roll -> Comm1.Output -> serial port
// -> pseudo-terminal -> cable -> pseudo-terminal -> serial port -> OnComm ->
// Comm1_OnComm -> MoverFicha2. The players take turns, as in a game.

#include "medidas.h"
#include "ventanas.h"

#include "apoyo/pseudoterminal.h"

#include <QTest>

#include <optional>
#include <stdexcept>

namespace {

constexpr double bitsPorCaracter = 10;  // start, 8 data bits, stop
constexpr double baudios = 9600;
constexpr double caracteresTirada = 2;  // " 5"
constexpr double msEnLaLinea = caracteresTirada * bitsPorCaracter / baudios * 1000.0;
constexpr int calentamiento = 20;       // rolls not counted

std::vector<double> tiradas(const QString &extremoA, const QString &extremoB, int cuantas)
{
    // Real timers, as in the game: the walks are finished by hand long
    // before their first tick is due.
    Lado a(extremoA, 11, /*relojManual=*/false);
    Lado b(extremoB, 22, /*relojManual=*/false);
    a->show();
    b->show();
    Lado *tira = &negociar(a, b);
    Lado *recibe = tira == &a ? &b : &a;

    std::vector<double> latencias;
    std::optional<Reloj::time_point> llegada;
    for (int i = 0; i < calentamiento + cuantas; ++i) {
        frmSerpientes &wTira = *tira->w, &wRecibe = *recibe->w;
        colocarFichas(wTira, 10);
        colocarFichas(wRecibe, 10);
        if (!wTira.cmdTirar1->isEnabled() || wRecibe.Timer2.Enabled())
            throw std::runtime_error("the die is not where the game offers it");
        vaciarEventos();

        llegada.reset();
        aplicacion().trasElEvento = [&](QObject *, QEvent *) {
            if (!llegada && wRecibe.Timer2.Enabled())
                llegada = Reloj::now();
        };
        const Reloj::time_point clic = Reloj::now();
        QTest::mouseClick(wTira.cmdTirar1, Qt::LeftButton);
        const bool llego = esperar([&] { return llegada.has_value(); }, 2000);
        aplicacion().trasElEvento = nullptr;
        if (!llego)
            throw std::runtime_error("a roll did not arrive");
        if (i >= calentamiento)
            latencias.push_back(msEntre(clic, *llegada));

        // Both walks end; the landing of token 2 offers the die to the
        // other side, whose turn it is now.
        terminarPaseo(wTira.Timer1);
        terminarPaseo(wRecibe.Timer2);
        std::swap(tira, recibe);
    }
    return latencias;
}

Fila filaMediana(const QString &cable, const Resumen &r)
{
    return {QStringLiteral("1. Roll latency, median (%1 rolls, %2)").arg(r.muestras).arg(cable), ms(r.mediana, 3),
            QStringLiteral("< 1 ms of its own (< %1 with a real line)").arg(ms(msEnLaLinea + 1.0)),
            QStringLiteral("2 chars at 9600 8N1 = %1; a pty carries them at once").arg(ms(msEnLaLinea)),
            r.mediana < 1.0 ? QStringLiteral("yes") : QStringLiteral("no (by %1)").arg(ms(r.mediana - 1.0, 3))};
}

Fila filaP99(const QString &cable, const Resumen &r)
{
    return {QStringLiteral("1. Roll latency, 99th percentile (%1)").arg(cable),
            ms(r.p99, 3) + QStringLiteral(" (max %1)").arg(ms(r.maximo, 2)),
            QStringLiteral("< 1 ms of its own"),
            QStringLiteral("as above"),
            r.p99 < 1.0 ? QStringLiteral("yes") : QStringLiteral("no (by %1)").arg(ms(r.p99 - 1.0, 3))};
}

} // namespace

void medirLatencia(const Opciones &opciones, std::vector<Fila> &tabla)
{
    {
        CableVirtual cable(/*automatico=*/true);
        const Resumen r = resumir(tiradas(cable.extremoA(), cable.extremoB(), opciones.tiradas));
        const QString nombre = QStringLiteral("in-process pty cable");
        tabla.push_back(filaMediana(nombre, r));
        tabla.push_back(filaP99(nombre, r));
    }
    {
        CableSocat cable;
        const Resumen r = resumir(tiradas(cable.extremoA(), cable.extremoB(), opciones.tiradas));
        const QString nombre = QStringLiteral("socat pty pair");
        tabla.push_back(filaMediana(nombre, r));
        tabla.push_back(filaP99(nombre, r));
    }
}
