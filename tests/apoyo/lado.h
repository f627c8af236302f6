#pragma once

#include "ui/frmserpientes.h"

#include <memory>

// One computer of the game: a window on a serial device, its timers ticked
// by the test, its random source seeded with known numbers (one more at
// every set-up), and its end recorded instead of ending the test.
struct Lado
{
    explicit Lado(const QString &dispositivo, std::uint64_t semilla = 1, bool relojManual = true)
    {
        OpcionesVentana opciones;
        opciones.dispositivo = dispositivo;
        opciones.relojManual = relojManual;
        opciones.reloj = [this] { return siguienteSemilla++; };
        siguienteSemilla = semilla;
        w = std::make_unique<frmSerpientes>(opciones);
        w->alTerminar = [this](int codigo) { codigoFin = codigo; };
        w->cargar();
    }

    frmSerpientes *operator->() const { return w.get(); }

    std::uint64_t siguienteSemilla = 1;
    int codigoFin = -1; // the exit status, once the program has ended
    std::unique_ptr<frmSerpientes> w;
};
