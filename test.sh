#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test (Qt's offscreen
# platform), in two build trees, each from its preset in CMakePresets.json:
#   entrega     build/: the game as it ships (gcc): the program and the test
#               of its command line, and the tests that run that program
#               (CTest label entrega)
#   comprobado  build-fuzz/: clang with AddressSanitizer,
#               UndefinedBehaviorSanitizer and libFuzzer's coverage: every
#               other test, then a short run of each fuzz target
#               (scripts/fuzz.sh)
# scripts/sanitizar-gcc.sh runs the whole suite once more, built by gcc with
# both sanitizers. Each test's environment (the offscreen platform, the
# sanitizers' options) is set in tests/CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/paquetes.sh

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_PRUEBAS[@]}" "${PAQUETES_FUZZ[@]}"

cmake --preset entrega
cmake --build --preset entrega
ctest --preset entrega

# Any sanitizer report fails the test that made it.
cmake --preset comprobado
cmake --build --preset comprobado
ctest --preset comprobado

# Half a minute of the three fuzz targets side by side (what the window
# receives, over a pseudo-terminal and in memory, and the reading alone): on
# two cores, about as much processor time for each as twenty seconds one
# after the other. A crash fails the run.
scripts/fuzz.sh 30
