// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: reading what the other computer sends, as pure functions and
// at full speed. Whatever the bytes, reading a number never fails and stays
// in the 16-bit range; rolls read together, or with line noise or stray
// text, are split back into exactly the rolls that were sent; a roll among
// stray text is always taken; and rolls cut anywhere between two reads,
// blanks held back in between, still read as the same rolls in the same
// order.
//
// An input is one byte that says where to cut the text in two (and which
// roll to put there), then the text itself, one character per byte.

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

// The roll messages in a text without noise, written plainly: a blank or
// more, then a digit 1 to 6 that no digit, point or exponent follows.
QStringList mensajes(const QString &limpio)
{
    static const QRegularExpression mensaje(QStringLiteral("[ \\t\\n]+[1-6](?![0-9.eE])"));
    QStringList encontrados;
    for (auto it = mensaje.globalMatch(limpio); it.hasNext();)
        encontrados << it.next().captured(0);
    return encontrados;
}

void comprobarTiradasJuntas(const QString &texto)
{
    const QStringList tiradas = tiradasJuntas(texto);
    const QStringList esperadas = mensajes(sinRuido(texto));
    const bool varias = esperadas.size() >= 2 || (esperadas.size() == 1 && esperadas.first() != texto);
    if (varias != !tiradas.isEmpty())
        fallo(varias ? "rolls read together, or with noise or stray text, were read as one number"
                     : "a text that is one roll, or holds none, was split",
              texto);
    if (tiradas.isEmpty())
        return;
    if (tiradas != esperadas)
        fallo("the rolls split are not the roll messages of the text read", texto);
    for (const QString &tirada : tiradas)
        if (!soloTiradas(tirada) || digitos(tirada).size() != 1 || !esTirada(numeroRecibido(tirada)))
            fallo("a piece is not one roll", tirada);
}

// A roll message put between two pieces of whatever text, where nothing
// after it carries its digit on, is always taken, in its place among the
// rolls of the two pieces.
void comprobarTiradaEntreExtranos(const QString &antes, QChar cifra, const QString &despues)
{
    static const QRegularExpression uneLaCifra(QStringLiteral("\\A[0-9.eE]"));
    if (uneLaCifra.match(sinRuido(despues)).hasMatch())
        return;
    const QString texto = antes + QLatin1Char(' ') + cifra + despues;
    const QString esperadas = digitos(mensajes(sinRuido(antes)).join(QString())) + cifra
        + digitos(mensajes(sinRuido(despues)).join(QString()));
    if (leidas(texto) != esperadas)
        fallo("a roll among stray text was not taken", texto);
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
    const qsizetype corte = qsizetype(datos[0]) % (texto.size() + 1);
    comprobarCorte(texto, corte);
    comprobarTiradaEntreExtranos(texto.left(corte), QChar(u'1' + datos[0] % 6), texto.mid(corte));
    return 0;
}
