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
    const bool conRuido = limpio.size() != texto.size();

    QStringList tiradas;
    qsizetype inicio = 0;
    while (inicio < limpio.size()) {
        qsizetype digito = inicio;
        while (digito < limpio.size() && esBlanco(limpio.at(digito)))
            ++digito;
        if (digito == inicio || digito == limpio.size())
            return {};
        const QChar c = limpio.at(digito);
        if (c < QLatin1Char('1') || c > QLatin1Char('6'))
            return {};
        tiradas << limpio.mid(inicio, digito + 1 - inicio);
        inicio = digito + 1;
    }
    if (tiradas.size() < 2 && !conRuido)
        return {};
    return tiradas;
}
