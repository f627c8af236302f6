// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target: reading what the other computer sends, as pure functions and
// at full speed. Whatever the bytes, reading a number never fails and stays
// in the 16-bit range; a roll never comes out of text that holds no roll
// message; rolls read together, or with line noise or stray text, are split
// back into exactly the roll messages of the text; a roll among stray text
// is always taken; a digit right after noise is never a roll; and rolls cut
// anywhere between two reads, blanks held back in between, still read as
// the same rolls in the same order.
//
// An input is one byte that says where to cut the text in two, which roll
// to put there, and whether noise came just before the text; then the text
// itself, one character per byte.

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

// The rolls in a text made only of roll messages, written plainly: a blank
// or more before each digit 1 to 6, and nothing else.
bool soloTiradas(const QString &texto)
{
    static const QRegularExpression mensajes(QStringLiteral("\\A(?:[ \\t\\n]+[1-6])+\\z"));
    return mensajes.match(texto).hasMatch();
}

bool esRuidoDeLinea(QChar c)
{
    return (c.unicode() < 0x20 && c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
        || c.unicode() >= 0x7f;
}

// The text without line noise: control characters other than the blanks,
// DEL, and everything above 0x7F. Written out here again, like the regular
// expressions, so that the check shares no code with what it checks.
QString sinRuido(const QString &texto)
{
    QString limpio;
    for (QChar c : texto)
        if (!esRuidoDeLinea(c))
            limpio += c;
    return limpio;
}

QString digitos(const QStringList &tiradas)
{
    QString resultado;
    for (const QString &tirada : tiradas)
        for (QChar c : tirada)
            if (c >= QLatin1Char('1') && c <= QLatin1Char('6'))
                resultado += c;
    return resultado;
}

// The roll messages of a text, written plainly: in the text without line
// noise, a blank or more, then a digit 1 to 6 that no digit, point or
// exponent follows; and, unless noise came just before, a digit 1 to 6 that
// the text starts with, on the same terms.
QStringList mensajes(const QString &texto, bool trasRuido)
{
    static const QRegularExpression mensaje(QStringLiteral("[ \\t\\n]+[1-6](?![0-9.eE])"));
    static const QRegularExpression alComienzo(QStringLiteral("\\A[1-6](?![0-9.eE])"));
    const QString limpio = sinRuido(texto);
    QStringList encontrados;
    if (!trasRuido && !texto.isEmpty() && !esRuidoDeLinea(texto.at(0)) && alComienzo.match(limpio).hasMatch())
        encontrados << limpio.left(1);
    for (auto it = mensaje.globalMatch(limpio); it.hasNext();)
        encontrados << it.next().captured(0);
    return encontrados;
}

// The rolls that one read gives, right after noise or not.
QStringList tomadas(const QString &texto, bool trasRuido)
{
    LecturaLinea linea{trasRuido};
    return separarTiradas(linea, texto).tiradas;
}

void comprobarSeparacion(const QString &texto, bool trasRuido)
{
    LecturaLinea linea{trasRuido};
    const TextoRecibido leido = separarTiradas(linea, texto);
    const QStringList esperadas = mensajes(texto, trasRuido);
    if (esperadas.isEmpty() && !leido.tiradas.isEmpty())
        fallo("a roll came out of text that holds no roll message", texto);
    if (leido.tiradas != esperadas)
        fallo("the rolls taken are not the roll messages of the text read", texto);
    for (const QString &tirada : leido.tiradas) {
        const Entero16 numero = numeroRecibido(tirada);
        if (digitos({tirada}).size() != 1 || numero < 1 || numero > 6)
            fallo("a piece is not one roll", tirada);
    }
    if (leido.ruido.size() + leido.tiradas.join(QString()).size() != texto.size())
        fallo("characters were lost or made up between the rolls and the noise", texto);

    // After the read, noise came last unless a roll's digit did, blanks
    // aside; a read of blanks alone leaves it as it was.
    static const QRegularExpression blancosFinales(QStringLiteral("[ \\t\\n]+\\z"));
    static const QRegularExpression tiradaAlFinal(QStringLiteral("[ \\t\\n][1-6]\\z"));
    const QString sinBlancosFinales = QString(texto).remove(blancosFinales);
    bool ruidoAlFinal = trasRuido;
    if (!sinBlancosFinales.isEmpty()) {
        const QString limpio = sinRuido(sinBlancosFinales);
        const bool tiradaSola = limpio.size() == 1 && esperadas.size() == 1 && esperadas.first() == limpio;
        ruidoAlFinal
            = esRuidoDeLinea(sinBlancosFinales.back()) || !(tiradaAlFinal.match(limpio).hasMatch() || tiradaSola);
    }
    if (linea.trasRuido != ruidoAlFinal)
        fallo("the line's state after the read is wrong", texto);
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
    const QString esperadas = digitos(mensajes(antes, false)) + cifra + digitos(mensajes(despues, true));
    if (digitos(tomadas(texto, false)) != esperadas)
        fallo("a roll among stray text was not taken", texto);
}

// The text arrives in two reads, cut at `corte`, as the receive handler
// reads them.
void comprobarCorte(const QString &texto, qsizetype corte)
{
    QString retenidos;
    LecturaLinea linea;
    const QString primero = textoCompleto(retenidos, texto.left(corte));
    const QStringList deLaPrimera = separarTiradas(linea, primero).tiradas;
    const bool trasRuido = linea.trasRuido;
    const QString segundo = textoCompleto(retenidos, texto.mid(corte));
    const QStringList deLaSegunda = separarTiradas(linea, segundo).tiradas;
    if (soloTiradas(texto) && digitos(deLaPrimera) + digitos(deLaSegunda) != digitos({texto}))
        fallo("rolls cut between two reads were not read as sent", texto);
    if (trasRuido && !deLaSegunda.isEmpty() && !segundo.isEmpty() && deLaSegunda.first().at(0) == segundo.at(0)
        && segundo.at(0).isDigit())
        fallo("a digit right after noise was taken as a roll", texto);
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
    comprobarSeparacion(texto, (datos[0] & 0x80) != 0);
    const qsizetype corte = qsizetype(datos[0] & 0x7f) % (texto.size() + 1);
    comprobarCorte(texto, corte);
    comprobarTiradaEntreExtranos(texto.left(corte), QChar(u'1' + datos[0] % 6), texto.mid(corte));
    return 0;
}
