// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

// The TCP port that the game listens on and connects to unless told otherwise.
constexpr quint16 puertoTcpPorDefecto = 5555;

// A computer to connect to, as the player writes it: HOST, HOST:PORT,
// [IPv6]:PORT or a bare IPv6 address.
struct Destino
{
    QString equipo;
    quint16 puerto = puertoTcpPorDefecto;
};

// The computer and port of a text, the port `puerto` when the text names
// none; nothing when the text is malformed.
std::optional<Destino> leerDestino(const QString &texto, quint16 puerto = puertoTcpPorDefecto);
// A computer and port as the other player would write them: the port left
// out when it is the usual one, an IPv6 address in brackets.
QString textoDestino(const Destino &destino);
