// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class TransporteInternet;

// The codes of a game across the internet through the terminal: this side's
// code goes to standard output, one line, and the other player's is read
// from standard input, a line at a time, as the event loop runs (never on
// the command line, where any user of the computer sees it in the list of
// processes). What to do, a code refused and why, and the search for a
// path go to standard error. Lives as long as `transporte`.
void intercambiarPorTerminal(TransporteInternet &transporte);
