#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the game's icon, data/serpientes.svg, into the PNG pictures that the
# program carries for its window (data/icono/). Run it after changing the
# SVG. The program reads PNG without any image plugin; the SVG itself is
# what is installed for the desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/paquetes.sh

instalar_paquetes "${PAQUETES_ICONO[@]}"
for lado in 32 64 128; do
    rsvg-convert -w "$lado" -h "$lado" data/serpientes.svg -o "data/icono/serpientes-$lado.png"
done
echo "Written: $(ls data/icono/*.png | tr '\n' ' ')"
