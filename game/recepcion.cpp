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

TextoRecibido separarTiradas(LecturaLinea &linea, const QString &texto)
{
    // Where the characters of the read stand, line noise left out.
    QList<qsizetype> claros;
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (!esRuidoDeLinea(texto.at(i)))
            claros << i;

    QList<bool> deTirada(texto.size(), false);
    TextoRecibido leido;
    for (qsizetype k = 0; k < claros.size(); ++k) {
        const QChar cifra = texto.at(claros.at(k));
        if (cifra < QLatin1Char('1') || cifra > QLatin1Char('6'))
            continue;
        if (k + 1 < claros.size() && continuaElNumero(texto.at(claros.at(k + 1))))
            continue;
        qsizetype primero = k; // the first blank in front of the digit
        while (primero > 0 && esBlanco(texto.at(claros.at(primero - 1))))
            --primero;
        const bool alComienzo = claros.at(k) == 0 && !linea.trasRuido;
        if (primero == k && !alComienzo)
            continue;
        QString tirada;
        for (qsizetype j = primero; j <= k; ++j) {
            tirada += texto.at(claros.at(j));
            deTirada[claros.at(j)] = true;
        }
        leido.tiradas << tirada;
    }

    for (qsizetype i = 0; i < texto.size(); ++i)
        if (!deTirada.at(i))
            leido.ruido += texto.at(i);
    // Trailing blanks may still begin a roll; what stands before them
    // decides. A read of blanks alone changes nothing.
    qsizetype ultimo = texto.size() - 1;
    while (ultimo >= 0 && esBlanco(texto.at(ultimo)))
        --ultimo;
    if (ultimo >= 0)
        linea.trasRuido = !deTirada.at(ultimo);
    return leido;
}
