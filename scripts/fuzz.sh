#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes what the window receives from the other computer. Builds the
# libFuzzer targets in build-fuzz (the preset comprobado: clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer; the tree ./test.sh tests
# in) and runs them side by side for the given number of seconds, 30 by
# default, each starting from its inputs in fuzz/:
#   fuzz_recepcion  a real window on a real pseudo-terminal   (fuzz/corpus)
#   fuzz_memoria    a real window on a line in memory, faster (fuzz/corpus)
#   fuzz_lectura    reading a received text, pure functions  (fuzz/corpus-lectura)
# The inputs each finds worth keeping collect in build-fuzz/corpus-TARGET for
# the next run; what each said is in build-fuzz/fuzz-TARGET.log. An input
# that makes a target fail, or take more than 10 s, is saved in
# build-fuzz/fallos/ and the script fails.
#
#   scripts/fuzz.sh                      # half a minute, the three at once
#   scripts/fuzz.sh 600 fuzz_memoria     # ten minutes of one target
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/paquetes.sh

# The preset comprobado's tree.
ARBOL_COMPROBADO=build-fuzz

segundos=${1:-30}
shift || true
objetivos=("$@")
[ ${#objetivos[@]} -gt 0 ] || objetivos=(fuzz_recepcion fuzz_memoria fuzz_lectura)

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_FUZZ[@]}"
cmake --preset comprobado >/dev/null
cmake --build --preset comprobado --target "${objetivos[@]}"
mkdir -p "$ARBOL_COMPROBADO/fallos"

# Side by side: a short run is over in the time of one target, and a long one
# uses every core.
procesos=()
for objetivo in "${objetivos[@]}"; do
    case $objetivo in
        fuzz_lectura) inicial=fuzz/corpus-lectura ;;
        *) inicial=fuzz/corpus ;;
    esac
    mkdir -p "$ARBOL_COMPROBADO/corpus-$objetivo"
    QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        "$ARBOL_COMPROBADO/fuzz/$objetivo" -max_total_time="$segundos" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$ARBOL_COMPROBADO/fallos/$objetivo-" "$ARBOL_COMPROBADO/corpus-$objetivo" "$inicial" \
        >"$ARBOL_COMPROBADO/fuzz-$objetivo.log" 2>&1 &
    procesos+=($!)
done

fallidos=0
for i in "${!objetivos[@]}"; do
    objetivo=${objetivos[$i]}
    registro="$ARBOL_COMPROBADO/fuzz-$objetivo.log"
    if wait "${procesos[$i]}"; then
        echo "== $objetivo, $segundos s: no fault"
        grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$registro" || true
    else
        echo "== $objetivo, $segundos s: FAILED; all it said is in $registro"
        tail -n 60 "$registro"
        fallidos=$((fallidos + 1))
    fi
done
[ "$fallidos" -eq 0 ]
