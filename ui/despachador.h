// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <deque>
#include <exception>
#include <functional>

// Thrown by a handler that ends the program: the rest of the handler does
// not run, and neither does anything still waiting.
struct FinDelPrograma
{
};

// The window handles one event at a time: a handler runs to its end before
// the next event is handled. Qt's modal message boxes run a nested event
// loop, so a timer tick or a serial event could otherwise run inside the
// handler that opened the box. Every event of the window goes through here:
// while a handler runs, the ones that arrive wait in arrival order and run
// after it returns. A timer that ticks several times meanwhile waits as one
// tick, and that tick is dropped if its timer was turned off in between.
class DespachadorEventos
{
public:
    using Manejador = std::function<void()>;
    using Vigencia = std::function<bool()>;

    // What to do with an exception that escapes a handler.
    std::function<void(const std::exception &)> alFallar;

    void atender(Manejador manejador);
    // A tick of the timer `origen`; `vigente` tells, when its turn comes,
    // whether the timer that ticked is still running.
    void atenderTick(const void *origen, Vigencia vigente, Manejador manejador);

    bool ocupado() const { return enCurso; }
    // The program is ending: nothing more is handled.
    void detener();

private:
    struct Pendiente
    {
        const void *origen = nullptr;
        Vigencia vigente;
        Manejador manejador;
    };

    void llega(Pendiente evento);
    void ejecutar(const Manejador &manejador);

    std::deque<Pendiente> pendientes;
    bool enCurso = false;
    bool detenido = false;
};
