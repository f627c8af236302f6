#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package, serpientes_VERSION_ARCH.deb, from a Release build
# in build-paquete/, with Debian's own compiler and linker flags (hardening
# included), and checks it with lintian: any error stops the script.
#   scripts/paquete.sh     -> build-paquete/serpientes_1.0_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/paquetes.sh

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_PAQUETE[@]}"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build-paquete -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
      "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-paquete
(cd build-paquete && cpack -G DEB)

paquete=$(ls build-paquete/serpientes_*.deb)
lintian --fail-on error --display-info "$paquete"
echo "Made $paquete; a player installs it with: sudo apt install ./$(basename "$paquete")"
