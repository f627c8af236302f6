// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the parts of the benchmark share: a clock, an application that lets
// the benchmark look at the windows after every event it delivers, a bounded
// wait that blocks in the event loop (never sleeps), and the figures.

#include <QApplication>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

using Reloj = std::chrono::steady_clock; // CLOCK_MONOTONIC, the same in every process

double msEntre(Reloj::time_point desde, Reloj::time_point hasta);

// QApplication that calls the benchmark's hooks around every event it
// delivers. The windows' handlers run inside those deliveries, so a state
// change (a timer turned on) is seen right after the event that made it.
class AplicacionVigilada : public QApplication
{
public:
    using QApplication::QApplication;

    std::function<void(QObject *, QEvent *)> antesDelEvento;
    std::function<void(QObject *, QEvent *)> trasElEvento;

    bool notify(QObject *receptor, QEvent *evento) override;
};

AplicacionVigilada &aplicacion();

// Processes events, blocking until one comes, until `listo` holds or `ms`
// pass. False when the time ran out.
bool esperar(const std::function<bool()> &listo, int ms);
// Handles everything that is waiting (repaints and the like), so that one
// measurement does not pay for the previous one's leftovers.
void vaciarEventos();

// Summary of a set of samples.
struct Resumen
{
    int muestras = 0;
    double mediana = 0;
    double p99 = 0;
    double media = 0;
    double minimo = 0;
    double maximo = 0;
};
Resumen resumir(std::vector<double> valores);

// One line of the table.
struct Fila
{
    QString medida;
    QString valor;
    QString objetivo;
    QString referencia;
    QString cumple; // "yes", "no (...)" or "-" where there is no goal
};

// The parts of the benchmark. Each appends its lines to the table.
struct Opciones
{
    int tiradas = 1000;     // rolls each way in part 1
    int rondasPaseo = 2;    // rounds of moves 1..6 in part 2 (alternating the roller)
    int arranques = 15;     // runs of each program in part 3
    int mensajes = 5000;    // messages per case in part 4
    int imagenes = 200;     // pictures per device pixel ratio in part 4
    QString rutaSerpientes; // the programs part 3 starts
    QString rutaVentanaVacia;
};

void medirArranque(const Opciones &opciones, std::vector<Fila> &tabla);
void medirLatencia(const Opciones &opciones, std::vector<Fila> &tabla);
void medirPaseos(const Opciones &opciones, std::vector<Fila> &tabla);
void medirCostes(const Opciones &opciones, std::vector<Fila> &tabla);

// The second window of part 2, in a process of its own (--lado-remoto).
int ejecutarLadoRemoto(const QString &dispositivo, std::uint64_t semilla);

// Numbers as the table shows them.
QString ms(double valor, int decimales = 2);
QString us(double valor);
QString mb(double kib, int decimales = 1);
