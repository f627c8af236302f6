// 2. The walks in step: moves of 1 to 6 steps walked on both windows with
// their real 500 ms timers; each tick's period, and how far apart the two
// windows land the same move.

#include "medidas.h"
#include "ventanas.h"

#include "apoyo/pseudoterminal.h"
#include "game/dado.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

constexpr double periodo = 500.0; // ms, the timers' interval

// The walk of one timer: when it was turned on and when each of its ticks
// was handled.
class RegistroPaseo : public QObject
{
public:
    explicit RegistroPaseo(Temporizador &timer)
        : timer(timer)
    {
        // Connected after the window's own handler, so this runs once the
        // tick has been handled: a landing has turned the timer off.
        connect(&timer, &Temporizador::Timer, this, [this] {
            ticks.push_back(Reloj::now());
            if (!this->timer.Enabled())
                aterrizaje = ticks.back();
        });
    }

    // After every event: was the timer turned on by it?
    void mirar()
    {
        const bool encendido = timer.Enabled();
        if (encendido && !estabaEncendido) {
            inicio = Reloj::now();
            ticks.clear();
            aterrizaje.reset();
        }
        estabaEncendido = encendido;
    }

    std::vector<double> periodos() const
    {
        std::vector<double> p;
        Reloj::time_point anterior = inicio;
        for (const Reloj::time_point &tick : ticks) {
            p.push_back(msEntre(anterior, tick));
            anterior = tick;
        }
        return p;
    }

    Temporizador &timer;
    bool estabaEncendido = false;
    Reloj::time_point inicio;
    std::vector<Reloj::time_point> ticks;
    std::optional<Reloj::time_point> aterrizaje;
};

// A seed whose first six rolls are 1, 2, 3, 4, 5, 6, found with the game's
// own die.
std::uint64_t semillaUnoASeis()
{
    for (std::uint64_t semilla = 1; semilla < 50'000'000; ++semilla) {
        FuenteAleatoria fuente;
        fuente.sembrar(semilla);
        int pasos = 1;
        while (pasos <= 6 && valorDado(fuente.sacar()) == pasos)
            ++pasos;
        if (pasos > 6)
            return semilla;
    }
    throw std::runtime_error("no seed rolls 1 to 6");
}

} // namespace

void medirPaseos(const Opciones &opciones, std::vector<Fila> &tabla)
{
    const std::uint64_t semilla = semillaUnoASeis();
    CableVirtual cable(/*automatico=*/true);
    Lado a(cable.extremoA(), semilla, /*relojManual=*/false);
    Lado b(cable.extremoB(), semilla, /*relojManual=*/false);
    a->show();
    b->show();
    RegistroPaseo registros[] = {RegistroPaseo(a->Timer1), RegistroPaseo(a->Timer2), RegistroPaseo(b->Timer1),
                                 RegistroPaseo(b->Timer2)};
    aplicacion().trasElEvento = [&](QObject *, QEvent *) {
        for (RegistroPaseo &r : registros)
            r.mirar();
    };

    std::vector<double> periodos, separaciones;
    // Each window's die rolls 1..6 once: the first round on A, the second
    // on B.
    const int rondas = std::clamp(opciones.rondasPaseo, 1, 2);
    for (int ronda = 0; ronda < rondas; ++ronda) {
        Lado &tira = ronda % 2 == 0 ? a : b;
        Lado &recibe = ronda % 2 == 0 ? b : a;
        ponerEnJuego(recibe, false);
        RegistroPaseo &paseoTira = registros[ronda % 2 == 0 ? 0 : 2];
        RegistroPaseo &paseoRecibe = registros[ronda % 2 == 0 ? 3 : 1];
        for (int pasos = 1; pasos <= 6; ++pasos) {
            colocarFichas(*a.w, 10);
            colocarFichas(*b.w, 10);
            ponerEnJuego(tira, true);
            vaciarEventos();
            QTest::mouseClick(tira->cmdTirar1, Qt::LeftButton);
            if (!esperar([&] { return paseoTira.aterrizaje && paseoRecibe.aterrizaje; }, pasos * 500 + 3000))
                throw std::runtime_error("a move did not land on both windows");
            if (tira->dadoFicha1 != pasos || recibe->dadoFicha2 != pasos
                || int(paseoTira.ticks.size()) != pasos || int(paseoRecibe.ticks.size()) != pasos)
                throw std::runtime_error("a move walked other than the roll");
            for (const RegistroPaseo *r : {&paseoTira, &paseoRecibe})
                for (double p : r->periodos())
                    periodos.push_back(p);
            separaciones.push_back(std::fabs(msEntre(*paseoTira.aterrizaje, *paseoRecibe.aterrizaje)));
        }
    }
    aplicacion().trasElEvento = nullptr;

    std::vector<double> desvios;
    for (double p : periodos)
        desvios.push_back(std::fabs(p - periodo));
    const Resumen rp = resumir(periodos), rd = resumir(desvios), rs = resumir(separaciones);
    tabla.push_back({QStringLiteral("2. Tick period, mean (%1 ticks, both windows)").arg(rp.muestras),
                     ms(rp.media, 3), QStringLiteral("500 ms"),
                     QStringLiteral("timer interval 500 ms (range %1-%2)")
                         .arg(QString::number(rp.minimo, 'f', 3), QString::number(rp.maximo, 'f', 3)),
                     std::fabs(rp.media - periodo) <= 5 ? QStringLiteral("yes") : QStringLiteral("no")});
    tabla.push_back({QStringLiteral("2. Tick period, largest deviation from 500 ms"), ms(rd.maximo, 3),
                     QStringLiteral("≤ 5 ms"), QStringLiteral("mean deviation %1").arg(ms(rd.media, 3)),
                     rd.maximo <= 5 ? QStringLiteral("yes")
                                    : QStringLiteral("no (by %1)").arg(ms(rd.maximo - 5, 3))});
    tabla.push_back({QStringLiteral("2. Landings of the same move, apart (%1 moves of 1..6)").arg(rs.muestras),
                     QStringLiteral("max %1, median %2").arg(ms(rs.maximo, 3), ms(rs.mediana, 3)),
                     QStringLiteral("< 10 ms"), QStringLiteral("the receiving side starts one roll latency later"),
                     rs.maximo < 10 ? QStringLiteral("yes")
                                    : QStringLiteral("no (by %1)").arg(ms(rs.maximo - 10, 3))});
}
