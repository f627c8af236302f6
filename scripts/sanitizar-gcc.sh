#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with gcc's AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan) and runs every test there, the command-line ones included. The
# same checks as ./test.sh's clang tree, by the other compiler: each finds
# faults the other misses now and then.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/paquetes.sh

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_PRUEBAS[@]}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSERPIENTES_SANITIZAR=ON
cmake --build build-asan
# Any sanitizer report fails the test that made it. Leaks that only
# third-party libraries keep are listed in tests/lsan.supp.
QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j 2 --output-on-failure --timeout 600
