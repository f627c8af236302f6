#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test (Qt's offscreen
# platform), in two build trees:
#   build       the game as it ships (gcc): only the program, and the tests
#               that run that program (CTest label entrega)
#   build-fuzz  clang with AddressSanitizer, UndefinedBehaviorSanitizer and
#               libFuzzer's coverage: every other test, then a short run of
#               each fuzz target (scripts/fuzz.sh)
# scripts/sanitizar-gcc.sh runs the whole suite once more, built by gcc with
# both sanitizers.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/paquetes.sh
source scripts/arboles.sh

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_PRUEBAS[@]}" "${PAQUETES_FUZZ[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target serpientes
QT_QPA_PLATFORM=offscreen ctest --test-dir build -L entrega --output-on-failure --timeout 600

# Any sanitizer report fails the test that made it. Leaks that only
# third-party libraries keep are listed in tests/lsan.supp.
configurar_arbol_comprobado
cmake --build "$ARBOL_COMPROBADO"
QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ARBOL_COMPROBADO" -LE entrega -j 2 --output-on-failure --timeout 600

# Half a minute of the three fuzz targets side by side (what the window
# receives, over a pseudo-terminal and in memory, and the reading alone): on
# two cores, about as much processor time for each as twenty seconds one
# after the other. A crash fails the run.
scripts/fuzz.sh 30
