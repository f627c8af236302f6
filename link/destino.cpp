// SPDX-License-Identifier: GPL-3.0-or-later

#include "destino.h"

#include <QHostAddress>

// Bracketed text takes the host inside the brackets and an optional ":PORT" after them; text with
// exactly one colon splits into host and port; anything else is the whole host, so "fe80::1", with
// two colons, keeps the default port.
std::optional<Destino> leerDestino(const QString &texto, quint16 puerto)
{
    Destino destino;
    destino.puerto = puerto;
    QString resto = texto.trimmed();
    QString textoPuerto;
    if (resto.startsWith(QLatin1Char('['))) {
        const qsizetype cierre = resto.indexOf(QLatin1Char(']'));
        if (cierre < 0)
            return std::nullopt;
        destino.equipo = resto.mid(1, cierre - 1);
        const QString tras = resto.mid(cierre + 1);
        if (!tras.isEmpty()) {
            if (!tras.startsWith(QLatin1Char(':')))
                return std::nullopt;
            textoPuerto = tras.mid(1);
        }
    } else if (resto.count(QLatin1Char(':')) == 1) {
        destino.equipo = resto.section(QLatin1Char(':'), 0, 0);
        textoPuerto = resto.section(QLatin1Char(':'), 1);
    } else {
        destino.equipo = resto; // a name, an IPv4 address or a bare IPv6 address
    }
    if (destino.equipo.isEmpty() || destino.equipo.contains(QLatin1Char(' ')))
        return std::nullopt;
    // A host that still holds a colon has to read as an IPv6 address, which rejects text like
    // "a:b:c".
    if (destino.equipo.contains(QLatin1Char(':')) && QHostAddress(destino.equipo).isNull())
        return std::nullopt;
    // Rejects "host:" with nothing after its single colon.
    if (resto.contains(QLatin1Char(':')) && !resto.startsWith(QLatin1Char('[')) && resto.count(QLatin1Char(':')) == 1
        && textoPuerto.isEmpty())
        return std::nullopt;
    if (!textoPuerto.isEmpty()) {
        bool esNumero = false;
        const uint numero = textoPuerto.toUInt(&esNumero);
        // A port of 0 or above 65535 makes the whole text malformed.
        if (!esNumero || numero < 1 || numero > 65535)
            return std::nullopt;
        destino.puerto = quint16(numero);
    }
    return destino;
}

QString textoDestino(const Destino &destino)
{
    // Brackets keep leerDestino from splitting an IPv6 address: {"::1", 6000} becomes
    // "[::1]:6000", and {"::1", 5555} becomes "[::1]".
    const QString equipo
        = destino.equipo.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(destino.equipo) : destino.equipo;
    return destino.puerto == puertoTcpPorDefecto ? equipo : QStringLiteral("%1:%2").arg(equipo).arg(destino.puerto);
}
