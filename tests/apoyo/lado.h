#pragma once

#include "ui/frmserpientes.h"

#include <memory>

// The window as deciding who starts leaves it: "Comienza la Ficha1" and
// "Tirar Dado" offered when this side rolled higher, "Comienza la Ficha2"
// and nothing offered when the other side did.
inline void decidirQuienEmpieza(frmSerpientes &w, bool empiezaEsteLado)
{
    w.Label2->setText(empiezaEsteLado ? QStringLiteral("Comienza la Ficha1") : QStringLiteral("Comienza la Ficha2"));
    w.cmdTirar1->setEnabled(empiezaEsteLado);
    w.cmdTirar1->setVisible(empiezaEsteLado);
    w.cmdturno->setEnabled(false);
    w.cmdturno->setVisible(false);
    w.estadoTurno = 4;
    w.juegoIniciado = 1;
}

// One computer of the game: a window on a serial device (or on the
// transport that `opciones` gives), its timers ticked by the test, its random
// source seeded with known numbers (one more at every set-up), and its end
// recorded instead of ending the test.
struct Lado
{
    explicit Lado(const QString &dispositivo, std::uint64_t semilla = 1, bool relojManual = true)
        : Lado(enDispositivo(dispositivo), semilla, relojManual)
    {
    }

    explicit Lado(OpcionesVentana opciones, std::uint64_t semilla = 1, bool relojManual = true)
    {
        opciones.relojManual = relojManual;
        opciones.reloj = [this] { return siguienteSemilla++; };
        siguienteSemilla = semilla;
        w = std::make_unique<frmSerpientes>(opciones);
        w->alTerminar = [this](int codigo) { codigoFin = codigo; };
        w->cargar();
    }

    frmSerpientes *operator->() const { return w.get(); }

    static OpcionesVentana enDispositivo(const QString &dispositivo)
    {
        OpcionesVentana opciones;
        opciones.dispositivo = dispositivo;
        return opciones;
    }

    std::uint64_t siguienteSemilla = 1;
    int codigoFin = -1; // the exit status, once the program has ended
    std::unique_ptr<frmSerpientes> w;
};
