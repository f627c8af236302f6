// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "transporteinternet.h"
#include "transportetcp.h"

#include <QString>

#include <functional>
#include <memory>

// Where the game's bytes travel, as the player chooses it: a serial device,
// waiting for the other computer on a TCP port, connecting to it, or across
// the internet with the codes of an invitation, inviting or joining. The
// command line makes one; so may any other way of asking the player.
struct EleccionEnlace
{
    enum class Via { Cable, Escucha, Conexion, Invitar, Unirse };

    Via via = Via::Cable;
    QString dispositivo;                         // Cable: the serial device; empty: the system's first
    quint16 puertoEscucha = puertoTcpPorDefecto; // Escucha: the TCP port to wait on
    Destino destino;                             // Conexion: the computer (and its port) to connect to
    AjustesIce internet;                         // Invitar, Unirse: where ICE looks for addresses
    int descriptorClaveTurn = 0;                 // Invitar, Unirse: where the relay's password is read
};

// What makes the transport of `eleccion` when the link is set up; empty for
// the cable, which is the link's own serial port.
inline std::function<std::unique_ptr<Transporte>()> fabricaDeTransporte(const EleccionEnlace &eleccion)
{
    switch (eleccion.via) {
    case EleccionEnlace::Via::Cable: break;
    case EleccionEnlace::Via::Escucha:
        return [puerto = eleccion.puertoEscucha] { return TransporteTcp::escuchar(puerto); };
    case EleccionEnlace::Via::Conexion:
        return [destino = eleccion.destino] { return TransporteTcp::conectar(destino); };
    case EleccionEnlace::Via::Invitar:
    case EleccionEnlace::Via::Unirse:
        // The module is loaded, and found usable, before the window opens
        // (cargarModuloInternet): here it is only asked again.
        return [papel = eleccion.via == EleccionEnlace::Via::Invitar ? FabricaInternet::Papel::Invita
                                                                     : FabricaInternet::Papel::SeUne,
                ajustes = eleccion.internet]() -> std::unique_ptr<Transporte> {
            return cargarModuloInternet().crear(papel, ajustes);
        };
    }
    return {};
}
