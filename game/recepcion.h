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

// Roll messages that were read together, such as " 6 2" when the other side
// rolled twice while this side was not reading, or read with characters
// that belong to no roll: line noise ("\0 6": a NUL or 0xFF as a cable is
// plugged in) or stray text ("x 6", from a relay or a faulty line). The
// rolls come back in order (" 6", " 2"), each with the blanks in front of
// its digit, and everything else is left out. A roll message is a blank or
// more, then a digit 1 to 6 that no digit, point or exponent follows: in
// " 27" or " 2.5" no roll can be told apart. Line noise is what no number's
// text contains: control characters other than the blanks, DEL, and bytes
// above 0x7F. A text without any roll message, or that is one roll message
// alone, gives an empty list and is read as one number, as before (" 34"
// is 34).
QStringList tiradasJuntas(const QString &texto);
