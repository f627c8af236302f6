#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test (Qt's offscreen
# platform): once as built for playing, once more built with
# AddressSanitizer and UndefinedBehaviorSanitizer, with a short run of each
# fuzz target (scripts/fuzz.sh) in between.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/paquetes.sh

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_PRUEBAS[@]}" "${PAQUETES_FUZZ[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --timeout 600

# Twenty seconds of each fuzz target (what the window receives, over a
# pseudo-terminal and in memory, and the reading alone); a crash fails the run.
scripts/fuzz.sh 20

# Any sanitizer report fails the test that made it. Leaks that only
# third-party libraries keep are listed in tests/lsan.supp.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSERPIENTES_SANITIZAR=ON
cmake --build build-asan
QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --timeout 600

