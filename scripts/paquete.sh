#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package as Debian does, from debian/ (dh and its CMake
# build system): dpkg-buildpackage -b in a copy of the source tree, so that
# the package lands in a folder of its own, never beside the clone. The
# tests are ./test.sh's: nocheck. lintian then checks what was made, pedantic
# remarks included; any remark stops the script.
#   scripts/paquete.sh           -> build-paquete/serpientes_1.0_amd64.deb
#   scripts/paquete.sh FOLDER    -> FOLDER/serpientes_1.0_amd64.deb
# Beside it: its debugging symbols (serpientes-dbgsym), the .buildinfo and
# .changes files, and dpkg-buildpackage.log; the copy is
# FOLDER/serpientes-VERSION, where dh keeps its own build tree.
set -euo pipefail
fuente=$(cd "$(dirname "$0")/.." && pwd)
source "$fuente/scripts/paquetes.sh"

carpeta=$(realpath -m "${1:-$fuente/build-paquete}")
# The copy leaves out the build trees (build*), so a folder inside the
# source tree must be one of them.
case $carpeta/ in
    "$fuente"/build*/*) ;;
    "$fuente"/*) echo "paquete.sh: $carpeta is inside the source tree: choose a build* folder, or one outside" >&2
                 exit 2 ;;
esac

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_PAQUETE[@]}"

version=$(dpkg-parsechangelog -l "$fuente/debian/changelog" -S Version)
copia="$carpeta/serpientes-$version"
mkdir -p "$carpeta"
rm -rf "$copia" "$carpeta"/serpientes_"$version"_* "$carpeta"/serpientes-dbgsym_"$version"_*
mkdir "$copia"
tar -C "$fuente" --exclude-vcs --exclude='./build*' --exclude='./obj-*' --exclude=./.cache -cf - . | tar -C "$copia" -xf -

registro="$carpeta/dpkg-buildpackage.log"
echo "Building the package in $copia (what it says: $registro)..."
if ! (cd "$copia" && DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -b -us -uc -Jauto) \
    >"$registro" 2>&1; then
    tail -n 40 "$registro" >&2
    echo "paquete.sh: dpkg-buildpackage failed; all it said is in $registro" >&2
    exit 1
fi

cambios=$(echo "$carpeta"/serpientes_"$version"_*.changes)
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$cambios"
paquete=$(echo "$carpeta"/serpientes_"$version"_*.deb)
echo "Made $paquete; a player installs it with: sudo apt install ./$(basename "$paquete")"
