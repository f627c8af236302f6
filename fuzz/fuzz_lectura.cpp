// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: reading what the other computer sends, as pure functions and
// at full speed. Whatever the bytes, reading a number never fails and stays
// in the 16-bit range; rolls read together, or with line noise, are split
// back into exactly the rolls that were sent; and rolls cut anywhere between
// two reads, blanks held back in between, still read as the same rolls in
// the same order.
//
// An input is one byte that says where to cut the text in two, then the
// text itself, one character per byte.

#include "game/recepcion.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fallo(const char *que, const QString &texto)
{
    std::fprintf(stderr, "fuzz_lectura: %s: \"%s\"\n", que, qPrintable(texto));
    std::abort();
}

bool esTirada(Entero16 numero)
{
    return numero >= 1 && numero <= 6;
}

// The rolls in a text made only of roll messages, written plainly: a blank
// or more before each digit 1 to 6, and nothing else.
bool soloTiradas(const QString &texto)
{
    static const QRegularExpression mensajes(QStringLiteral("\\A(?:[ \\t\\n]+[1-6])+\\z"));
    return mensajes.match(texto).hasMatch();
}

// The text without line noise: control characters other than the blanks,
// DEL, and everything above 0x7F. Written out here again, like the regular
// expression above, so that the check shares no code with what it checks.
QString sinRuido(const QString &texto)
{
    QString limpio;
    for (QChar c : texto)
        if (!((c.unicode() < 0x20 && c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
              || c.unicode() >= 0x7f))
            limpio += c;
    return limpio;
}

QString digitos(const QString &texto)
{
    QString resultado;
    for (QChar c : texto)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('6'))
            resultado += c;
    return resultado;
}

// The rolls that the window takes from one read: one per message when
// several came together, else the number the text reads as.
QString leidas(const QString &texto)
{
    const QStringList tiradas = tiradasJuntas(texto);
    if (!tiradas.isEmpty())
        return digitos(tiradas.join(QString()));
    const Entero16 numero = numeroRecibido(texto);
    return esTirada(numero) ? QString::number(numero) : QString();
}

void comprobarTiradasJuntas(const QString &texto)
{
    const QStringList tiradas = tiradasJuntas(texto);
    const QString limpio = sinRuido(texto);
    const bool varias = soloTiradas(limpio) && (digitos(limpio).size() >= 2 || limpio != texto);
    if (varias != !tiradas.isEmpty())
        fallo(varias ? "rolls read together or with noise were read as one number"
                     : "a text that is not rolls was split",
              texto);
    if (tiradas.isEmpty())
        return;
    if (tiradas.join(QString()) != limpio)
        fallo("the rolls split do not make up the text read, noise left out", texto);
    for (const QString &tirada : tiradas)
        if (!soloTiradas(tirada) || digitos(tirada).size() != 1 || !esTirada(numeroRecibido(tirada)))
            fallo("a piece is not one roll", tirada);
}

// The text arrives in two reads, cut at `corte`.
void comprobarCorte(const QString &texto, qsizetype corte)
{
    QString retenidos;
    const QString primero = textoCompleto(retenidos, texto.left(corte));
    const QString segundo = textoCompleto(retenidos, texto.mid(corte));
    if (soloTiradas(texto) && leidas(primero) + leidas(segundo) != digitos(texto))
        fallo("rolls cut between two reads were not read as sent", texto);
    if (!retenidos.trimmed().isEmpty())
        fallo("something other than blanks was held back", texto);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *datos, std::size_t tamano)
{
    if (tamano == 0)
        return -1;
    const QString texto = QString::fromLatin1(reinterpret_cast<const char *>(datos) + 1, qsizetype(tamano - 1));
    const Entero16 numero = numeroRecibido(texto);
    (void)numero;
    comprobarTiradasJuntas(texto);
    comprobarCorte(texto, qsizetype(datos[0]) % (texto.size() + 1));
    return 0;
}
