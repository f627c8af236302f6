// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "sorteo.h"
#include "ui/frmserpientes.h"

#include <QList>

#include <memory>

// One computer of the game: a window on a serial device (or on the
// transport that `opciones` gives), its timers ticked by the test, its die
// rolling the numbers the test puts in `tiradas`, one per roll, and once
// they run out drawing from a random source seeded with known numbers (one
// more at every set-up, as the window seeds its own), and its end recorded
// instead of ending the test.
struct Lado
{
    explicit Lado(const QString &dispositivo, std::uint64_t semilla = 1, bool relojManual = true)
        : Lado(enDispositivo(dispositivo), semilla, relojManual)
    {
    }

    explicit Lado(OpcionesVentana opciones, std::uint64_t semilla = 1, bool relojManual = true)
    {
        opciones.relojManual = relojManual;
        opciones.reloj = [this] {
            fuente.sembrar(siguienteSemilla);
            return siguienteSemilla++;
        };
        opciones.sorteo = [this] { return tiradas.isEmpty() ? fuente.sacar() : sorteoDeTirada(tiradas.takeFirst()); };
        siguienteSemilla = semilla;
        w = std::make_unique<frmSerpientes>(opciones);
        w->alTerminar = [this](int codigo) { codigoFin = codigo; };
        w->cargar();
    }

    frmSerpientes *operator->() const { return w.get(); }

    QList<int> tiradas; // the next rolls of this side's die, 1 to 6

    static OpcionesVentana enDispositivo(const QString &dispositivo)
    {
        OpcionesVentana opciones;
        opciones.dispositivo = dispositivo;
        return opciones;
    }

    std::uint64_t siguienteSemilla = 1;
    FuenteAleatoria fuente; // the draws once `tiradas` runs out
    int codigoFin = -1;     // the exit status, once the program has ended
    std::unique_ptr<frmSerpientes> w;
};
