// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>

// A run-time error of the game: a failed overflow or table-index guard.
// Nothing in the handlers catches it; the window's event plumbing reports it
// in a message box and ends the program.
class ErrorEjecucion : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
