// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "entero16.h"

#include <QString>
#include <QStringList>

// Reading what the other computer sends. A roll travels as " 5": a blank and
// a digit, with no framing, and whatever is waiting is read as one number.

// The number at the start of a received text. Blanks (space, tab, line feed)
// are ignored wherever they stand; then the longest leading decimal number is
// taken (sign, digits, fraction, exponent), or a hexadecimal (&H) or octal
// (&O) one. A text that does not start with a number reads as 0.
double valorDeTexto(const QString &texto);

// valorDeTexto rounded half to even to a game number. The other computer is
// outside input: a value beyond the 16-bit range reads as 0 instead of ending
// the program.
Entero16 numeroRecibido(const QString &texto);

// A roll may arrive split over two reads: the blank first, the digit later.
// Blanks at the end of what has been read are held back in `retenidos` until
// the next character arrives, so that only whole messages are taken as
// received text. Returns the text to take now ("" when all of it was held).
QString textoCompleto(QString &retenidos, const QString &leido);

// What the reading of the line keeps from one read to the next: whether
// the last thing read (blanks aside) was noise. A digit that comes next,
// with no blank before it, belongs to that noise ("2e" then "1"); after a
// roll, or as the first thing on the line, it is a roll of its own, as a
// roll whose blank and digit came in two reads is.
struct LecturaLinea
{
    bool trasRuido = false;
};

// One read, split into the roll messages it holds and everything else.
struct TextoRecibido
{
    QStringList tiradas; // each roll message with the blanks in front of its digit, in order
    QString ruido;       // the characters of no roll message, in order
};

// Checks what one read holds before any number is read from it. A roll
// message is a blank or more, then a digit 1 to 6 that no digit, point or
// exponent follows; in " 27", " 3.5" or "2e1" no roll can be told apart, and
// none is made up: a fraction or an exponent is never rounded or scaled
// into a roll. A digit at the very start of the read, after a roll or at the
// start of the line (see LecturaLinea), is a roll too. Everything else is
// noise: stray text from a relay or a faulty line ("x 6", "- 2"), and line
// noise, which no number's text contains and which may stand anywhere, even
// between a roll's blank and its digit (control characters other than the
// blanks, DEL, bytes above 0x7F: a NUL or 0xFF as a cable is plugged in).
// Rolls read together (" 6 2", when the other side rolled twice while this
// side was not reading) come back one by one.
TextoRecibido separarTiradas(LecturaLinea &linea, const QString &texto);
