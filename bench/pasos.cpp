// SPDX-License-Identifier: GPL-3.0-or-later

// 2. The walks in step: moves of 1 to 6 steps walked on both windows with
// their real 500 ms timers; each tick's period, and how far apart the two
// windows land the same move.
//
// Each window runs in a process of its own, as on two computers: window A
// in the benchmark, window B in a copy of it started with --lado-remoto,
// which reports its timers on stdout and takes orders on stdin. A socat
// cable joins them, so that neither process carries the other's bytes.
// Times are CLOCK_MONOTONIC, the same clock in both processes.

#include "medidas.h"
#include "ventanas.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr double periodo = 500.0;    // ms, the timers' interval
constexpr int casillaDePartida = 10; // no move from here reaches 100

// One walk of one timer: when it was turned on, when each tick was handled,
// and the tick that landed.
struct Paseo
{
    Reloj::time_point inicio;
    std::vector<Reloj::time_point> ticks;
    std::optional<Reloj::time_point> aterrizaje;

    void empezar(Reloj::time_point cuando)
    {
        inicio = cuando;
        ticks.clear();
        aterrizaje.reset();
    }
    void tick(Reloj::time_point cuando, bool aterrizo)
    {
        ticks.push_back(cuando);
        if (aterrizo)
            aterrizaje = cuando;
    }
    std::vector<double> periodos() const
    {
        std::vector<double> p;
        Reloj::time_point anterior = inicio;
        for (const Reloj::time_point &t : ticks) {
            p.push_back(msEntre(anterior, t));
            anterior = t;
        }
        return p;
    }
};

// Follows a window's timer: turned on (seen right after the event that did
// it) and its ticks (seen once the window has handled them: connected after
// the window's own handler, so a landing has turned the timer off).
class RegistroPaseo : public QObject
{
public:
    using Aviso = std::function<void(const Paseo &, bool tick)>;

    RegistroPaseo(Temporizador &timer, Aviso aviso = {})
        : timer(timer)
        , aviso(std::move(aviso))
    {
        connect(&timer, &Temporizador::Timer, this, [this] {
            paseo.tick(Reloj::now(), !this->timer.Enabled());
            if (this->aviso)
                this->aviso(paseo, true);
        });
    }

    void mirar()
    {
        const bool encendido = timer.Enabled();
        if (encendido && !estabaEncendido) {
            paseo.empezar(Reloj::now());
            if (aviso)
                aviso(paseo, false);
        }
        estabaEncendido = encendido;
    }

    Paseo paseo;

private:
    Temporizador &timer;
    Aviso aviso;
    bool estabaEncendido = false;
};

long long ns(Reloj::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Window B, in the other process, as the benchmark sees it.
class LadoRemoto
{
public:
    LadoRemoto(const QString &dispositivo, std::uint64_t semilla)
    {
        proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&proceso, &QProcess::readyReadStandardOutput, [this] { leer(); });
        proceso.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--lado-remoto"), dispositivo, QStringLiteral("--semilla"), QString::number(semilla)});
        if (!proceso.waitForStarted(5000) || !esperar([this] { return listos > 0; }, 10000))
            throw std::runtime_error("the second window did not start");
    }
    ~LadoRemoto()
    {
        proceso.write("salir\n");
        if (!proceso.waitForFinished(3000))
            proceso.kill();
    }

    // Sends an order and waits until it has been carried out.
    void ordenar(const QByteArray &orden)
    {
        const int esperados = listos + 1;
        proceso.write(orden + '\n');
        if (!esperar([&] { return listos >= esperados; }, 5000))
            throw std::runtime_error("the second window did not answer " + orden.toStdString());
    }

    Paseo paseos[3]; // by timer: 1 and 2

private:
    void leer()
    {
        while (proceso.canReadLine()) {
            const QList<QByteArray> campos = proceso.readLine().trimmed().split(' ');
            if (campos.value(0) == "listo") {
                ++listos;
            } else if (campos.size() >= 3) {
                Paseo &paseo = paseos[campos[1].toInt() == 1 ? 1 : 2];
                const Reloj::time_point cuando{std::chrono::nanoseconds(campos[2].toLongLong())};
                if (campos[0] == "encendido")
                    paseo.empezar(cuando);
                else if (campos[0] == "tick")
                    paseo.tick(cuando, campos.value(3) == "aterrizo");
            }
        }
    }

    QProcess proceso;
    int listos = 0;
};

} // namespace

int ejecutarLadoRemoto(const QString &dispositivo, std::uint64_t semilla)
{
    Lado lado(dispositivo, semilla, /*relojManual=*/false);
    lado->show();
    const auto informar = [](int numero) {
        return [numero](const Paseo &paseo, bool tick) {
            if (tick)
                std::printf("tick %d %lld%s\n", numero, ns(paseo.ticks.back()), paseo.aterrizaje ? " aterrizo" : "");
            else
                std::printf("encendido %d %lld\n", numero, ns(paseo.inicio));
            std::fflush(stdout);
        };
    };
    RegistroPaseo timer1(lado->Timer1, informar(1)), timer2(lado->Timer2, informar(2));
    aplicacion().trasElEvento = [&](QObject *, QEvent *) {
        timer1.mirar();
        timer2.mirar();
    };

    QByteArray pendiente;
    bool bien = true;
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, [&] {
        char trozo[256];
        const ssize_t n = ::read(STDIN_FILENO, trozo, sizeof trozo);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pendiente.append(trozo, n);
        for (qsizetype fin; (fin = pendiente.indexOf('\n')) >= 0; pendiente.remove(0, fin + 1)) {
            const QByteArray orden = pendiente.left(fin);
            if (orden == "salir") {
                QCoreApplication::exit(0);
                return;
            }
            // "tiradas 1 2 3": the die's next rolls; "turno": "Turno"
            // pressed; "decidido": waits until this side has decided who
            // starts; "colocar": both tokens on the start square of the
            // moves; "tirar": "&Tirar Dado" pressed.
            if (orden.startsWith("tiradas "))
                for (const QByteArray &tirada : orden.mid(8).split(' '))
                    lado.tiradas << tirada.toInt();
            else if (orden == "turno")
                QTest::mouseClick(lado->cmdturno, Qt::LeftButton);
            else if (orden == "decidido")
                bien = esperar([&] { return lado->juegoIniciado == 1; }, 5000);
            else if (orden == "colocar")
                colocarFichas(*lado.w, casillaDePartida);
            else if (orden == "tirar")
                QTest::mouseClick(lado->cmdTirar1, Qt::LeftButton);
            if (!bien) {
                // No answer: the benchmark reports the order that failed.
                QCoreApplication::exit(1);
                return;
            }
            std::printf("listo\n");
            std::fflush(stdout);
        }
    });
    std::printf("listo\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

void medirPaseos(const Opciones &opciones, std::vector<Fila> &tabla)
{
    CableSocat cable;
    Lado a(cable.extremoA(), 1, /*relojManual=*/false);
    a->show();
    LadoRemoto b(cable.extremoB(), 1);
    RegistroPaseo aTimer1(a->Timer1), aTimer2(a->Timer2);
    aplicacion().trasElEvento = [&](QObject *, QEvent *) {
        aTimer1.mirar();
        aTimer2.mirar();
    };

    // A starts, its 2 against B's 1; then the two take turns, each landing
    // of token 2 handing the die to the other side, and each window's die
    // rolls 1..6 in order. The first round is A's moves, the second B's
    // (B moves in any case, to hand the die back).
    a.tiradas = {2, 1, 2, 3, 4, 5, 6};
    b.ordenar("tiradas 1 1 2 3 4 5 6");
    b.ordenar("turno");
    QTest::mouseClick(a->cmdturno, Qt::LeftButton);
    if (!esperar([&] { return a->juegoIniciado == 1; }, 2000))
        throw std::runtime_error("A did not decide who starts");
    b.ordenar("decidido");
    if (!a->cmdTirar1->isEnabled())
        throw std::runtime_error("A did not win the turn");

    std::vector<double> periodos, separaciones;
    const int rondas = std::clamp(opciones.rondasPaseo, 1, 2);
    for (int pasos = 1; pasos <= 6; ++pasos) {
        for (const bool tiraA : {true, false}) {
            const Paseo &tira = tiraA ? aTimer1.paseo : b.paseos[1];
            const Paseo &recibe = tiraA ? b.paseos[2] : aTimer2.paseo;
            colocarFichas(*a.w, casillaDePartida);
            b.ordenar("colocar");
            vaciarEventos();
            aTimer1.paseo = {};
            aTimer2.paseo = {};
            b.paseos[1] = b.paseos[2] = {};
            if (tiraA)
                QTest::mouseClick(a->cmdTirar1, Qt::LeftButton);
            else
                b.ordenar("tirar");
            if (!esperar([&] { return tira.aterrizaje && recibe.aterrizaje; }, pasos * 500 + 3000))
                throw std::runtime_error("a move did not land on both windows");
            if (int(tira.ticks.size()) != pasos || int(recibe.ticks.size()) != pasos)
                throw std::runtime_error("a move walked other than the roll");
            if (!tiraA && rondas < 2)
                continue;
            for (const Paseo *p : {&tira, &recibe})
                for (double d : p->periodos())
                    periodos.push_back(d);
            separaciones.push_back(std::fabs(msEntre(*tira.aterrizaje, *recibe.aterrizaje)));
        }
    }
    aplicacion().trasElEvento = nullptr;

    std::vector<double> desvios;
    for (double p : periodos)
        desvios.push_back(std::fabs(p - periodo));
    const Resumen rp = resumir(periodos), rd = resumir(desvios), rs = resumir(separaciones);
    tabla.push_back({QStringLiteral("2. Tick period, mean (%1 ticks, both windows)").arg(rp.muestras), ms(rp.media, 3),
                     QStringLiteral("500 ms"),
                     QStringLiteral("timer interval 500 ms (range %1-%2)")
                         .arg(QString::number(rp.minimo, 'f', 3), QString::number(rp.maximo, 'f', 3)),
                     std::fabs(rp.media - periodo) <= 5 ? QStringLiteral("yes") : QStringLiteral("no")});
    tabla.push_back({QStringLiteral("2. Tick period, largest deviation from 500 ms"), ms(rd.maximo, 3),
                     QStringLiteral("≤ 5 ms"), QStringLiteral("mean deviation %1").arg(ms(rd.media, 3)),
                     rd.maximo <= 5 ? QStringLiteral("yes") : QStringLiteral("no (by %1)").arg(ms(rd.maximo - 5, 3))});
    tabla.push_back({QStringLiteral("2. Landings of the same move, apart (%1 moves of 1..6)").arg(rs.muestras),
                     QStringLiteral("max %1, median %2").arg(ms(rs.maximo, 3), ms(rs.mediana, 3)),
                     QStringLiteral("< 10 ms"),
                     QStringLiteral("two processes; the receiver starts one roll latency later"),
                     rs.maximo < 10 ? QStringLiteral("yes") : QStringLiteral("no (by %1)").arg(ms(rs.maximo - 10, 3))});
}
