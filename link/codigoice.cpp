// SPDX-License-Identifier: GPL-3.0-or-later

#include "codigoice.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

constexpr char alfabeto[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// The checksum is the first four bytes of the SHA-256 of the body, appended after it.
constexpr int bytesSuma = 4;
constexpr int bytesCabecera = 4; // version, kind, length
// The invitation id is 48 bits; idInvitacionNueva masks its random number to fit.
constexpr int bytesId = 6;
constexpr int bytesCaducidad = 5;
// escribirCodigo writes at most this many candidates, and leerCodigo refuses a code that announces
// more.
constexpr int maxCandidatos = 32;
// Far beyond any real code, and small enough that reading a paste of any
// length costs nothing.
constexpr qsizetype maxCaracteres = 4000;

// The value of a character of the code; -1 for one that no code has.
int valorCaracter(QChar c)
{
    // Upper-casing first lets a code typed in lower case read the same.
    const char16_t letra = c.toUpper().unicode();
    if (letra == u'O')
        return 0;
    if (letra == u'I' || letra == u'L')
        return 1;
    for (int i = 0; i < 32; ++i)
        if (char16_t(alfabeto[i]) == letra)
            return i;
    return -1;
}

// The code's own characters, without what a chat or a player adds between
// them (spaces, line breaks, hyphens); a code pasted twice counts once.
QString sinSeparadores(const QString &texto)
{
    QString limpio;
    for (const QChar c : texto)
        if (!c.isSpace() && c != QLatin1Char('-'))
            limpio += c.toUpper();
    // A text whose two halves are equal is taken as one code pasted twice, so "AB12AB12" becomes
    // "AB12".
    const qsizetype mitad = limpio.size() / 2;
    if (mitad > 0 && limpio.size() % 2 == 0 && QStringView(limpio).left(mitad) == QStringView(limpio).mid(mitad))
        limpio.truncate(mitad);
    return limpio;
}

} // namespace

// Packs the bytes most significant bit first, five bits per character, so n bytes give ceil(8n/5)
// characters. The last one is filled with zero bits: one byte 0xFF gives "Z" (31) and then "W"
// (28, from 111 followed by two zero bits).
QString textoBase32(const QByteArray &bytes)
{
    QString texto;
    quint32 acumulado = 0;
    int bits = 0;
    for (const char byte : bytes) {
        // The accumulator never holds more than 12 useful bits, and the mask below takes only
        // those, so its higher bits being shifted out of 32 does no harm.
        acumulado = (acumulado << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            texto += QLatin1Char(alfabeto[(acumulado >> bits) & 31]);
        }
    }
    if (bits > 0)
        texto += QLatin1Char(alfabeto[(acumulado << (5 - bits)) & 31]);
    return texto;
}

// The reverse of textoBase32; a character no code has fails the whole text, and fewer than eight
// bits left at the end are dropped ("ZW" gives back the single byte 0xFF).
std::optional<QByteArray> bytesBase32(const QString &texto)
{
    QByteArray bytes;
    quint32 acumulado = 0;
    int bits = 0;
    for (const QChar c : texto) {
        const int valor = valorCaracter(c);
        if (valor < 0)
            return std::nullopt;
        acumulado = (acumulado << 5) | quint32(valor);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes += char((acumulado >> bits) & 0xff);
        }
    }
    return bytes;
}

namespace {

QByteArray suma(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(bytesSuma);
}

// Writes `numero` as `ancho` bytes, most significant first; bits beyond that width are not
// written.
void ponerNumero(QByteArray &bytes, quint64 numero, int ancho)
{
    for (int i = ancho - 1; i >= 0; --i)
        bytes += char((numero >> (8 * i)) & 0xff);
}

// A text is stored as one length byte followed by its bytes.
void ponerTexto(QByteArray &bytes, const QByteArray &texto)
{
    bytes += char(quint8(texto.size()));
    bytes += texto;
}

// Reads the bytes of a code in order; any read past the end leaves it
// failed, and what it returns is then of no use.
class Lector
{
public:
    explicit Lector(const QByteArray &bytes)
        : bytes(bytes)
    {
    }

    quint64 numero(int ancho)
    {
        if (!quedan(ancho))
            return 0;
        quint64 valor = 0;
        for (int i = 0; i < ancho; ++i)
            valor = (valor << 8) | quint8(bytes[posicion++]);
        return valor;
    }
    QByteArray trozo(int ancho)
    {
        if (!quedan(ancho))
            return {};
        const QByteArray parte = bytes.mid(posicion, ancho);
        posicion += ancho;
        return parte;
    }
    // Reads the one-byte length and then that many bytes, the form ponerTexto writes.
    QByteArray texto() { return trozo(int(numero(1))); }
    bool bien() const { return !roto; }
    // Lets leerCodigo refuse a code with bytes left over after its last candidate.
    bool alFinal() const { return posicion == bytes.size(); }

private:
    bool quedan(int ancho)
    {
        // The failure sticks: once a read runs past the end, every later read fails too.
        roto = roto || posicion + ancho > bytes.size();
        return !roto;
    }

    const QByteArray &bytes;
    qsizetype posicion = 0;
    bool roto = false;
};

// ICE's characters: letters, digits, "+" and "/"; at most 256.
bool textoIce(const QByteArray &texto, int minimo)
{
    if (texto.size() < minimo)
        return false;
    for (const char c : texto)
        if (!(QChar::isLetterOrNumber(uchar(c)) && uchar(c) < 128) && c != '+' && c != '/')
            return false;
    return true;
}

std::optional<CandidatoIce> leerCandidato(Lector &lector)
{
    CandidatoIce candidato;
    // The candidate's first byte puts its kind in bits 0 and 1 and an IPv6 flag in bit 2; any
    // higher bit set refuses it. For example, 6 is an IPv6 candidate of kind 2.
    const quint8 cabecera = quint8(lector.numero(1));
    const quint8 tipo = cabecera & 3;
    if (tipo > quint8(CandidatoIce::Tipo::Retransmitido) || (cabecera & ~7) != 0)
        return std::nullopt;
    candidato.tipo = CandidatoIce::Tipo(tipo);
    if (cabecera & 4) {
        // An IPv6 address takes sixteen bytes, the same ones escribirCodigo copies from
        // Q_IPV6ADDR.
        const QByteArray direccion = lector.trozo(16);
        if (lector.bien())
            candidato.direccion.setAddress(reinterpret_cast<const quint8 *>(direccion.constData()));
    } else {
        candidato.direccion.setAddress(quint32(lector.numero(4)));
    }
    candidato.puerto = quint16(lector.numero(2));
    candidato.prioridad = quint32(lector.numero(4));
    candidato.fundamento = lector.texto();
    // A port of 0, or a foundation with no characters, refuses the candidate.
    if (!lector.bien() || candidato.puerto == 0 || !textoIce(candidato.fundamento, 1))
        return std::nullopt;
    return candidato;
}

// A code of this version, checksum and all; the kind and the dates are the
// caller's to check.
LecturaCodigo leerCodigo(const QString &texto)
{
    LecturaCodigo leido;
    // The limit applies to the raw text, separators included, before any cleaning is paid for.
    if (texto.size() > maxCaracteres) {
        leido.fallo = FalloCodigo::MalCopiado;
        return leido;
    }
    const QString limpio = sinSeparadores(texto);
    const std::optional<QByteArray> bytes = bytesBase32(limpio);
    if (!bytes) {
        leido.fallo = FalloCodigo::MalCopiado;
        return leido;
    }
    // Fewer than eight bytes cannot hold even the header and the checksum.
    if (bytes->size() < bytesCabecera + bytesSuma) {
        leido.fallo = FalloCodigo::Incompleto;
        return leido;
    }
    // The length that the code says it has tells a code cut short from one
    // mistyped. The text has exactly the characters those bytes take, and
    // the bits of the last one beyond them are zero: a change there is a
    // mistake too, though the checksum does not cover it.
    const qsizetype dice = (quint8((*bytes)[2]) << 8) | quint8((*bytes)[3]);
    // Characters for the body plus checksum, rounded up. For example, dice 60 gives 64 bytes, or
    // 512 bits, so (512 + 4) / 5 = 103 characters, which hold 515 bits.
    const qsizetype caracteres = ((dice + bytesSuma) * 8 + 4) / 5;
    if (limpio.size() < caracteres) {
        leido.fallo = FalloCodigo::Incompleto;
        return leido;
    }
    // In that example 515 - 512 = 3 padding bits, so the last character's value must have its
    // three low bits clear.
    const int bitsDeRelleno = int(caracteres * 5 - (dice + bytesSuma) * 8);
    const QByteArray cuerpo = bytes->left(dice);
    // A length shorter than the header, extra characters, a checksum that does not match or set
    // padding bits all count as a bad copy. Length and checksum have already passed, so bytes
    // holds at least dice + 4 bytes.
    if (dice < bytesCabecera || limpio.size() > caracteres || suma(cuerpo) != bytes->mid(dice, bytesSuma)
        || (valorCaracter(limpio.back()) & ((1 << bitsDeRelleno) - 1)) != 0) {
        leido.fallo = FalloCodigo::MalCopiado;
        return leido;
    }
    // The version is checked only once the checksum has passed, so a damaged code is never
    // reported as being from another version.
    if (quint8(cuerpo[0]) != CodigoIce::versionActual) {
        leido.fallo = FalloCodigo::OtraVersion;
        return leido;
    }

    Lector lector(cuerpo);
    // The fields are read in the order escribirCodigo writes them.
    lector.numero(1); // the version
    CodigoIce codigo;
    const quint8 tipo = quint8(lector.numero(1));
    lector.numero(2); // the length
    codigo.invitacion = lector.numero(bytesId);
    codigo.caduca = qint64(lector.numero(bytesCaducidad));
    codigo.ice.usuario = lector.texto();
    codigo.ice.clave = lector.texto();
    const int candidatos = int(lector.numero(1));
    // From here every refusal returns with `codigo` unset and this failure.
    leido.fallo = FalloCodigo::Invalido;
    // The minimums match credencialesNuevas: 3 random bytes give a 4-character user name and 16
    // bytes give a 22-character password in base 64.
    if (!lector.bien() || (tipo != quint8(CodigoIce::Tipo::Invitacion) && tipo != quint8(CodigoIce::Tipo::Respuesta))
        || !textoIce(codigo.ice.usuario, 4) || !textoIce(codigo.ice.clave, 22) || candidatos > maxCandidatos)
        return leido;
    codigo.tipo = CodigoIce::Tipo(tipo);
    for (int i = 0; i < candidatos; ++i) {
        const std::optional<CandidatoIce> candidato = leerCandidato(lector);
        if (!candidato)
            return leido;
        codigo.ice.candidatos << *candidato;
    }
    // Bytes left after the announced candidates make the code invalid, even though the checksum
    // matched.
    if (!lector.alFinal())
        return leido;
    leido.codigo = codigo;
    return leido;
}

// A result with only the failure, so any code that was read is discarded.
LecturaCodigo fallido(FalloCodigo fallo)
{
    LecturaCodigo leido;
    leido.fallo = fallo;
    return leido;
}

} // namespace

bool CandidatoIce::operator==(const CandidatoIce &otro) const
{
    return tipo == otro.tipo && direccion == otro.direccion && puerto == otro.puerto && prioridad == otro.prioridad
        && fundamento == otro.fundamento;
}

bool DescripcionIce::operator==(const DescripcionIce &otra) const
{
    return usuario == otra.usuario && clave == otra.clave && candidatos == otra.candidatos;
}

bool CodigoIce::operator==(const CodigoIce &otro) const
{
    return tipo == otro.tipo && invitacion == otro.invitacion && caduca == otro.caduca && ice == otro.ice;
}

DescripcionIce credencialesNuevas()
{
    // Base 64 without its padding uses only ICE's characters.
    const auto aleatorio = [](int bytes) {
        QByteArray datos(bytes, Qt::Uninitialized);
        QRandomGenerator::system()->generate(datos.begin(), datos.end());
        return datos.toBase64(QByteArray::OmitTrailingEquals);
    };
    DescripcionIce ice;
    ice.usuario = aleatorio(3);
    ice.clave = aleatorio(16);
    return ice;
}

quint64 idInvitacionNueva()
{
    // Keeps the low 48 bits, the width bytesId gives the field in the code.
    return QRandomGenerator::system()->generate64() & ((quint64(1) << (8 * bytesId)) - 1);
}

CodigoIce invitacionNueva(const DescripcionIce &ice, qint64 ahora)
{
    CodigoIce codigo;
    codigo.tipo = CodigoIce::Tipo::Invitacion;
    codigo.invitacion = idInvitacionNueva();
    // The expiry is stored as an instant, in whatever units `ahora` uses, and travels inside the
    // code.
    codigo.caduca = ahora + CodigoIce::vigencia;
    codigo.ice = ice;
    return codigo;
}

CodigoIce respuestaA(const CodigoIce &invitacion, const DescripcionIce &ice)
{
    CodigoIce codigo;
    codigo.tipo = CodigoIce::Tipo::Respuesta;
    codigo.invitacion = invitacion.invitacion;
    // The response carries the invitation's id and expiry, so leerRespuesta can match it to the
    // invitation.
    codigo.caduca = invitacion.caduca;
    codigo.ice = ice;
    return codigo;
}

QString escribirCodigo(const CodigoIce &codigo)
{
    QByteArray bytes;
    ponerNumero(bytes, CodigoIce::versionActual, 1);
    ponerNumero(bytes, quint8(codigo.tipo), 1);
    // Bytes 2 and 3 are filled in once the whole body is written.
    ponerNumero(bytes, 0, 2); // the length, once known
    ponerNumero(bytes, codigo.invitacion, bytesId);
    ponerNumero(bytes, quint64(codigo.caduca), bytesCaducidad);
    ponerTexto(bytes, codigo.ice.usuario);
    ponerTexto(bytes, codigo.ice.clave);
    // Candidates beyond maxCandidatos are left out of the code without any error.
    const qsizetype candidatos = std::min<qsizetype>(codigo.ice.candidatos.size(), maxCandidatos);
    ponerNumero(bytes, quint64(candidatos), 1);
    for (const CandidatoIce &candidato : codigo.ice.candidatos.mid(0, candidatos)) {
        const bool ipv6 = candidato.direccion.protocol() == QAbstractSocket::IPv6Protocol;
        // Bit 2 of the candidate's first byte marks IPv6, the flag leerCandidato tests.
        ponerNumero(bytes, quint8(candidato.tipo) | (ipv6 ? 4 : 0), 1);
        if (ipv6) {
            const Q_IPV6ADDR direccion = candidato.direccion.toIPv6Address();
            bytes += QByteArray(reinterpret_cast<const char *>(direccion.c), 16);
        } else {
            ponerNumero(bytes, candidato.direccion.toIPv4Address(), 4);
        }
        ponerNumero(bytes, candidato.puerto, 2);
        ponerNumero(bytes, candidato.prioridad, 4);
        ponerTexto(bytes, candidato.fundamento);
    }
    // The stored length counts every byte written so far, header included, so the checksum also
    // covers the length.
    bytes[2] = char((bytes.size() >> 8) & 0xff);
    bytes[3] = char(bytes.size() & 0xff);
    return textoBase32(bytes + suma(bytes));
}

LecturaCodigo leerInvitacion(const QString &texto, qint64 ahora)
{
    LecturaCodigo leido = leerCodigo(texto);
    if (!leido.codigo)
        return leido;
    if (leido.codigo->tipo != CodigoIce::Tipo::Invitacion)
        return fallido(FalloCodigo::NoEsInvitacion);
    // A code is still accepted at the very instant of its expiry; only a later time is refused.
    if (ahora > leido.codigo->caduca)
        return fallido(FalloCodigo::Caducada);
    return leido;
}

LecturaCodigo leerRespuesta(const QString &texto, const CodigoIce &invitacion, qint64 ahora)
{
    LecturaCodigo leido = leerCodigo(texto);
    if (!leido.codigo)
        return leido;
    if (leido.codigo->tipo != CodigoIce::Tipo::Respuesta)
        return fallido(FalloCodigo::NoEsRespuesta);
    // A valid response to an earlier invitation is refused by comparing ids.
    if (leido.codigo->invitacion != invitacion.invitacion)
        return fallido(FalloCodigo::OtraInvitacion);
    // This computer's own clock and its own record of the invitation decide.
    if (ahora > invitacion.caduca)
        return fallido(FalloCodigo::Caducada);
    return leido;
}

QString textoFalloCodigo(FalloCodigo fallo)
{
    switch (fallo) {
    case FalloCodigo::MalCopiado:
        return QStringLiteral(
            "El código está mal copiado: alguna letra no es la que era. Cópielo y péguelo de nuevo, entero.");
    case FalloCodigo::Incompleto:
        return QStringLiteral("El código está incompleto: le falta el final. Cópielo y péguelo de nuevo, entero.");
    case FalloCodigo::OtraVersion:
        return QStringLiteral(
            "El código es de otra versión del juego: los dos jugadores necesitan la misma versión de Serpientes y "
            "Escaleras.");
    case FalloCodigo::NoEsInvitacion:
        return QStringLiteral(
            "Ese código es una respuesta, no una invitación: pegue aquí la invitación que le envió el otro jugador.");
    case FalloCodigo::NoEsRespuesta:
        return QStringLiteral(
            "Ese código es una invitación, no una respuesta: pegue aquí la respuesta que le devolvió el otro jugador "
            "(no la invitación de este equipo).");
    case FalloCodigo::Caducada:
        return QStringLiteral(
            "La invitación ha caducado: vale 10 minutos. Haga una invitación nueva y envíela de nuevo.");
    case FalloCodigo::OtraInvitacion:
        return QStringLiteral(
            "Esa respuesta es a otra invitación: el otro jugador debe responder a la última invitación que le envió.");
    case FalloCodigo::InvitacionUsada:
        return QStringLiteral(
            "Esa invitación ya se usó: cada invitación sirve para una partida. Haga una invitación nueva.");
    case FalloCodigo::Invalido:
        return QStringLiteral("El código no es válido: no describe ningún equipo. Pida al otro jugador uno nuevo.");
    }
    // Reached only by a value that matches no case of FalloCodigo.
    return QString();
}
