#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes what the window receives from the other computer. Builds the
# libFuzzer targets in build-fuzz (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds,
# 30 by default, starting from its inputs in fuzz/:
#   fuzz_recepcion  a real window on a real pseudo-terminal   (fuzz/corpus)
#   fuzz_memoria    a real window on a line in memory, faster (fuzz/corpus)
#   fuzz_lectura    reading a received text, pure functions  (fuzz/corpus-lectura)
# The inputs each finds worth keeping collect in build-fuzz/corpus-TARGET for
# the next run. An input that makes a target fail, or take more than 10 s, is
# saved in build-fuzz/fallos/ and the script fails.
#
#   scripts/fuzz.sh                      # half a minute each
#   scripts/fuzz.sh 600 fuzz_memoria     # ten minutes of one target
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/paquetes.sh

segundos=${1:-30}
shift || true
objetivos=("$@")
[ ${#objetivos[@]} -gt 0 ] || objetivos=(fuzz_recepcion fuzz_memoria fuzz_lectura)

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_FUZZ[@]}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DSERPIENTES_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build build-fuzz --target "${objetivos[@]}"
mkdir -p build-fuzz/fallos
for objetivo in "${objetivos[@]}"; do
    case $objetivo in
        fuzz_lectura) inicial=fuzz/corpus-lectura ;;
        *) inicial=fuzz/corpus ;;
    esac
    mkdir -p "build-fuzz/corpus-$objetivo"
    echo "== $objetivo, $segundos s"
    QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        "build-fuzz/fuzz/$objetivo" -max_total_time="$segundos" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/fallos/$objetivo-" "build-fuzz/corpus-$objetivo" "$inicial"
done
