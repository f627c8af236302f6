// SPDX-License-Identifier: GPL-3.0-or-later

#include "despachador.h"

#include <algorithm>

// An event with no origin never merges with a waiting one, and with no vigencia it always runs
// when its turn comes.
void DespachadorEventos::atender(Manejador manejador)
{
    llega({nullptr, {}, std::move(manejador)});
}

void DespachadorEventos::atenderTick(const void *origen, Vigencia vigente, Manejador manejador)
{
    llega({origen, std::move(vigente), std::move(manejador)});
}

void DespachadorEventos::detener()
{
    detenido = true;
    pendientes.clear();
}

void DespachadorEventos::llega(Pendiente evento)
{
    if (detenido)
        return;
    if (enCurso) {
        // While a handler runs, a tick whose timer already has a tick waiting is folded into that
        // one: it keeps its place and its handler and takes the newer vigencia. A null origin
        // never matches.
        auto igual = std::find_if(pendientes.begin(), pendientes.end(),
                                  [&](const Pendiente &p) { return evento.origen && p.origen == evento.origen; });
        if (igual != pendientes.end())
            igual->vigente = std::move(evento.vigente); // one tick, of the latest run
        else
            pendientes.push_back(std::move(evento));
        return;
    }

    enCurso = true;
    ejecutar(evento.manejador);
    // Drains what handlers queued, including events queued during the drain, and stops once
    // detener has run.
    while (!pendientes.empty() && !detenido) {
        Pendiente siguiente = std::move(pendientes.front());
        pendientes.pop_front();
        // A tick whose timer was turned off since it ticked is dropped here.
        if (!siguiente.vigente || siguiente.vigente())
            ejecutar(siguiente.manejador);
    }
    enCurso = false;
}

void DespachadorEventos::ejecutar(const Manejador &manejador)
{
    // An exception derived from std::exception goes to alFallar when one is set, and is otherwise
    // dropped. Either way the waiting events still run.
    try {
        manejador();
    } catch (const FinDelPrograma &) {
        detener();
    } catch (const std::exception &error) {
        if (alFallar)
            alFallar(error);
    }
}
