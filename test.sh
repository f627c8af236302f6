#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (Qt's offscreen platform).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/paquetes.sh

instalar_paquetes "${PAQUETES_JUEGO[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --timeout 600
