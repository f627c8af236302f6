#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with gcc's AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan, the preset sanitizado-gcc) and runs every test there, the
# command-line ones included. The same checks as ./test.sh's clang tree, by
# the other compiler: each finds faults the other misses now and then.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/paquetes.sh

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_PRUEBAS[@]}"
# Any sanitizer report fails the test that made it (the sanitizers' options
# are each test's environment, in tests/CMakeLists.txt).
cmake --preset sanitizado-gcc
cmake --build --preset sanitizado-gcc
ctest --preset sanitizado-gcc
