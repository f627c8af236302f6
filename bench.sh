#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the benchmark (the preset bench: Release,
# in build-bench) and prints its table of figures: roll latency over a
# virtual serial cable, the two windows' walks in step, start-up and memory
# against a bare Qt window, and what a received message and the board
# picture cost. Takes about half a minute; run it on a quiet machine.
# Arguments go to the benchmark (build-bench/bench/bench_serpientes --help
# lists them).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/paquetes.sh

instalar_paquetes "${PAQUETES_JUEGO[@]}"
cmake --preset bench >/dev/null
cmake --build --preset bench
echo "Load average before the run: $(cut -d' ' -f1-3 /proc/loadavg) (the figures need a quiet machine)"
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' build-bench/bench/bench_serpientes "$@"
