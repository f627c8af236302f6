#!/usr/bin/env bash
# Fuzzes what the window receives from the other computer: builds the
# libFuzzer target fuzz/fuzz_recepcion in build-fuzz (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs it for the given
# number of seconds, 30 by default, starting from the inputs in fuzz/corpus.
# The inputs it finds worth keeping collect in build-fuzz/corpus for the next
# run. An input that makes the window fail, or take more than 10 s, is saved
# in build-fuzz/fallos/ and the script fails.
#
#   scripts/fuzz.sh        # half a minute, as ./test.sh runs it
#   scripts/fuzz.sh 600    # ten minutes
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/paquetes.sh

segundos=${1:-30}
instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_FUZZ[@]}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DSERPIENTES_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build build-fuzz --target fuzz_recepcion
mkdir -p build-fuzz/corpus build-fuzz/fallos
QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
    build-fuzz/fuzz/fuzz_recepcion -max_total_time="$segundos" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/fallos/ build-fuzz/corpus fuzz/corpus
