// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class TransporteInternet;

// The codes of a game across the internet through the terminal: this side's
// code goes to standard output, one line, and the other player's is read
// from standard input, a line at a time, as the event loop runs (never on
// the command line, where any user of the computer sees it in the list of
// processes). What to do, a code refused and why, and the search for a
// path go to standard error. Lives as long as `transporte`.
void intercambiarPorTerminal(TransporteInternet &transporte);

// The password of the relay (TURN) account `usuario` at `servidor`: the
// first line read from `descriptor`, before any code. At a terminal it is
// asked for on stderr, and not echoed. Read a byte at a time, so that what
// follows the line (the codes, on standard input) stays to be read.
// Nothing when the descriptor ends or fails before a line.
std::optional<QByteArray> leerClaveTurn(int descriptor, const QString &usuario, const QString &servidor);
