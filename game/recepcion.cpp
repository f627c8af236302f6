// SPDX-License-Identifier: GPL-3.0-or-later

#include "recepcion.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool esBlanco(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// A character that no number's text contains and no blank is: what a line
// carries as noise.
bool esRuidoDeLinea(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && !esBlanco(c)) || u >= 0x7f;
}

bool esDigito(char c, int base)
{
    if (base == 16)
        return std::isxdigit(static_cast<unsigned char>(c));
    return c >= '0' && c < char('0' + base);
}

// The text without blanks, as plain ASCII; any other character becomes a
// byte that no number contains, which ends the number there.
std::string sinBlancos(const QString &texto)
{
    std::string resultado;
    resultado.reserve(size_t(texto.size()));
    for (QChar c : texto) {
        if (esBlanco(c))
            continue;
        resultado += c.unicode() < 0x80 ? char(c.unicode()) : '\x7f';
    }
    return resultado;
}

// "&H1F" or "&O17": the digits after the prefix in the given base.
double valorConPrefijo(const std::string &s, int base)
{
    double valor = 0;
    for (size_t i = 2; i < s.size() && esDigito(s[i], base); ++i) {
        const char c = char(std::tolower(static_cast<unsigned char>(s[i])));
        valor = valor * base + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return valor;
}

size_t saltarDigitos(const std::string &s, size_t i)
{
    while (i < s.size() && esDigito(s[i], 10))
        ++i;
    return i;
}

double valorDecimal(const std::string &s)
{
    size_t i = 0;
    const bool negativo = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const size_t inicio = i;
    size_t fin = saltarDigitos(s, i);
    bool hayDigitos = fin > inicio;
    if (fin < s.size() && s[fin] == '.') {
        const size_t finFraccion = saltarDigitos(s, fin + 1);
        hayDigitos = hayDigitos || finFraccion > fin + 1;
        fin = finFraccion;
    }
    if (!hayDigitos)
        return 0;
    if (fin < s.size() && (s[fin] == 'e' || s[fin] == 'E')) {
        size_t j = fin + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const size_t finExponente = saltarDigitos(s, j);
        if (finExponente > j)
            fin = finExponente;
    }
    double valor = 0;
    const auto [ptr, error] = std::from_chars(s.data() + inicio, s.data() + fin, valor);
    (void)ptr;
    if (error == std::errc::result_out_of_range)
        valor = std::numeric_limits<double>::infinity();
    return negativo ? -valor : valor;
}

// Whether a character right after a digit carries the number on: another
// digit, a fraction or an exponent (" 27", " 2.5", " 2e1").
bool continuaElNumero(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('e')
        || c == QLatin1Char('E');
}

// The digit at `digito` ends a roll message: a digit 1 to 6 right after a
// blank, with nothing after it that would make it part of a longer number.
// What stands before the message's blanks (a sign, a point, "&H", a letter)
// belongs to whatever came before: the blank keeps the message apart.
bool esTiradaSuelta(const QString &texto, qsizetype digito)
{
    const QChar c = texto.at(digito);
    return c >= QLatin1Char('1') && c <= QLatin1Char('6') && esBlanco(texto.at(digito - 1))
        && (digito + 1 == texto.size() || !continuaElNumero(texto.at(digito + 1)));
}

} // namespace

double valorDeTexto(const QString &texto)
{
    const std::string s = sinBlancos(texto);
    if (s.size() >= 2 && s[0] == '&') {
        const char prefijo = char(std::toupper(static_cast<unsigned char>(s[1])));
        if (prefijo == 'H')
            return valorConPrefijo(s, 16);
        if (prefijo == 'O')
            return valorConPrefijo(s, 8);
    }
    return valorDecimal(s);
}

Entero16 numeroRecibido(const QString &texto)
{
    const double redondeado = std::nearbyint(valorDeTexto(texto));
    if (!(redondeado >= std::numeric_limits<Entero16>::min() && redondeado <= std::numeric_limits<Entero16>::max()))
        return 0;
    return Entero16(redondeado);
}

QString textoCompleto(QString &retenidos, const QString &leido)
{
    // Blanks are ignored by the reader anyway; a few are enough to keep the
    // text shown faithful, and a stream of them must not grow without end.
    constexpr qsizetype maximoRetenidos = 16;
    QString texto = retenidos + leido;
    qsizetype corte = texto.size();
    while (corte > 0 && esBlanco(texto.at(corte - 1)))
        --corte;
    retenidos = texto.mid(corte).right(maximoRetenidos);
    texto.truncate(corte);
    return texto;
}

QStringList tiradasJuntas(const QString &texto)
{
    QString limpio;
    limpio.reserve(texto.size());
    for (QChar c : texto)
        if (!esRuidoDeLinea(c))
            limpio += c;
    bool sobra = limpio.size() != texto.size(); // noise, or characters of no roll

    QStringList tiradas;
    qsizetype finAnterior = 0; // where the last roll message ended
    for (qsizetype digito = 1; digito < limpio.size(); ++digito) {
        if (!esTiradaSuelta(limpio, digito))
            continue;
        qsizetype inicio = digito - 1;
        while (inicio > finAnterior && esBlanco(limpio.at(inicio - 1)))
            --inicio;
        sobra = sobra || inicio != finAnterior;
        tiradas << limpio.mid(inicio, digito + 1 - inicio);
        finAnterior = digito + 1;
    }
    sobra = sobra || finAnterior != limpio.size();
    if (tiradas.size() < 2 && !sobra)
        return {};
    return tiradas;
}
