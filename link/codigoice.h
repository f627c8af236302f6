// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// The two codes that two players send each other by any chat to play across
// the internet: the invitation, and the answer that names the invitation it
// answers. Each carries what ICE needs to find a path between the two
// computers (its credentials and this computer's candidates), a format
// version, the invitation's id and its expiry, and a checksum.
//
// The bytes: the version (1 byte), the kind (1), the length of everything
// before the checksum (2, big-endian), the invitation's id (6), its expiry
// in seconds since 1970 (5), the user fragment and the password (each 1 byte
// of length and its text), the number of candidates (1) and the candidates,
// each a byte of kind and family (IPv6 in bit 2), the address (4 or 16), the
// port (2), the priority (4) and the foundation (1 byte of length and its
// text); last the checksum, the first 4 bytes of the SHA-256 of all before
// it. Every version keeps the version first and the checksum last, so that
// a code of another version is told as such.
//
// The text: those bytes in Crockford's base 32 (digits and capital letters,
// without I, L, O and U), one word with nothing that a chat rewrites (no
// punctuation, quotes or dashes) and that a double click selects whole.
// Reading takes lower case, the look-alikes (O for 0, I and L for 1) and the
// spaces, line breaks and hyphens that a chat or a player adds.

// One way this computer can be reached, as ICE found it.
struct CandidatoIce
{
    enum class Tipo : quint8 {
        Anfitrion = 0,     // an address of the computer itself
        Reflejado = 1,     // the address its router shows to the internet (STUN)
        Retransmitido = 2, // an address on a relay (TURN)
    };

    Tipo tipo = Tipo::Anfitrion;
    QHostAddress direccion;
    quint16 puerto = 0;
    quint32 prioridad = 0;
    QByteArray fundamento; // ICE's foundation: candidates alike share it

    bool operator==(const CandidatoIce &otro) const;
};

// What the other computer's ICE needs of this one.
struct DescripcionIce
{
    QByteArray usuario; // ICE's user fragment
    QByteArray clave;   // ICE's password
    QList<CandidatoIce> candidatos;

    bool operator==(const DescripcionIce &otra) const;
};

struct CodigoIce
{
    enum class Tipo : quint8 { Invitacion = 1, Respuesta = 2 };

    static constexpr quint8 versionActual = 1;
    static constexpr qint64 vigencia = 10 * 60; // s: an invitation stays good this long

    Tipo tipo = Tipo::Invitacion;
    quint64 invitacion = 0; // 48 bits: the invitation's, in its answer too
    qint64 caduca = 0;      // seconds since 1970: when the invitation expires
    DescripcionIce ice;

    bool operator==(const CodigoIce &otro) const;
};

// Why a code could not be read.
enum class FalloCodigo {
    MalCopiado,      // a character that no code has, or the checksum does not match
    Incompleto,      // cut short
    OtraVersion,     // made by another version of the game
    NoEsInvitacion,  // an answer where the invitation goes
    NoEsRespuesta,   // an invitation where the answer goes (this computer's own, often)
    Caducada,        // the invitation expired
    OtraInvitacion,  // the answer to another invitation
    InvitacionUsada, // the invitation was answered already
    Invalido,        // the checksum holds, but what it carries makes no sense
};

// A code read, or why it could not be.
struct LecturaCodigo
{
    std::optional<CodigoIce> codigo;
    FalloCodigo fallo = FalloCodigo::Invalido;
};

// Random ICE credentials for a new invitation or answer: a user fragment of
// 4 characters and a password of 22 (24 and 128 random bits), of the
// characters that ICE allows.
DescripcionIce credencialesNuevas();
// A random id for a new invitation.
quint64 idInvitacionNueva();

// A new invitation at `ahora` (seconds since 1970), good for `vigencia`.
CodigoIce invitacionNueva(const DescripcionIce &ice, qint64 ahora);
// The answer to `invitacion`.
CodigoIce respuestaA(const CodigoIce &invitacion, const DescripcionIce &ice);

// The code as text to copy.
QString escribirCodigo(const CodigoIce &codigo);
// An invitation, pasted at `ahora`.
LecturaCodigo leerInvitacion(const QString &texto, qint64 ahora);
// The answer to `invitacion`, pasted at `ahora`.
LecturaCodigo leerRespuesta(const QString &texto, const CodigoIce &invitacion, qint64 ahora);

// The code's alphabet, both ways: bytes to text, and the text (without
// separators) back to bytes; nothing for a character the alphabet lacks.
QString textoBase32(const QByteArray &bytes);
std::optional<QByteArray> bytesBase32(const QString &texto);

// The reason, in words for the player: what went wrong and what to do.
QString textoFalloCodigo(FalloCodigo fallo);
