#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package as scripts/paquete.sh makes it (dpkg-buildpackage
# in a copy of the source tree; lintian must find nothing to remark), in a
# folder of its own, unpacks it (dpkg-deb -x, nothing is installed on the
# system) and checks what a player would get: every file where Debian
# expects it, a stripped program with no search path of its own that answers
# --version without a display, a README whose pictures and links are there,
# and the same version in the package, its changelog and the AppStream
# metadata. Nothing may land beside the source tree, nor in its debian/. The
# plain install (cmake --install) must carry no search path either.
#   tst_paquete.sh SOURCE_DIR BUILD_DIR FOLDER VERSION APP_ID READELF
set -euo pipefail
fuente=$1 compilacion=$2 carpeta=$3 version=$4 id=$5 readelf=$6

fallos=0
falla() {
    echo "FAIL: $*" >&2
    fallos=$((fallos + 1))
}

for herramienta in dpkg-deb gzip "$readelf"; do
    command -v "$herramienta" >/dev/null \
        || { echo "FAIL: $herramienta is missing (Debian packages dpkg-dev, binutils)" >&2; exit 1; }
done

rm -rf "$carpeta"
mkdir -p "$carpeta"
antes="$carpeta/antes"
touch "$antes"
"$fuente/scripts/paquete.sh" "$carpeta" >"$carpeta/paquete.log" 2>&1 \
    || { cat "$carpeta/paquete.log" >&2; echo "FAIL: scripts/paquete.sh could not make the package" >&2; exit 1; }
paquete=$(echo "$carpeta"/serpientes_"$version"_*.deb)
[ -f "$paquete" ] || { echo "FAIL: no serpientes_${version}_ARCH.deb in $carpeta" >&2; exit 1; }
echo "package: $(basename "$paquete")"
# dpkg-buildpackage writes beside the folder it builds in: that must be the
# copy's, not the source tree's.
while IFS= read -r suelto; do
    falla "the package build wrote into the source tree or beside it: $suelto"
done < <(find "$(dirname "$fuente")" -maxdepth 1 -name 'serpientes*_*' -newer "$antes";
         find "$fuente/debian" -newer "$antes"; find "$fuente" -maxdepth 1 -name 'obj-*')

# The control fields a player's package manager reads.
campo() { dpkg-deb -f "$paquete" "$1"; }
[ "$(campo Package)" = serpientes ] || falla "Package is '$(campo Package)'"
[ "$(campo Version)" = "$version" ] || falla "Version is '$(campo Version)', not $version"
[ "$(campo Section)" = games ] || falla "Section is '$(campo Section)', not games"
[[ "$(campo Depends)" == *libqt6widgets6* && "$(campo Depends)" == *libqt6serialport6* ]] \
    || falla "Depends does not list the Qt libraries the program links: '$(campo Depends)'"
[[ "$(campo Recommends)" == *qt6-translations-l10n* ]] || falla "Recommends lacks qt6-translations-l10n"
[[ "$(campo Maintainer)" == *"<"*"@"*">" ]] || falla "Maintainer has no address: '$(campo Maintainer)'"

raiz="$carpeta/raiz"
dpkg-deb -x "$paquete" "$raiz"
documentos=usr/share/doc/serpientes
esperados=(usr/games/serpientes
           "usr/share/applications/$id.desktop"
           "usr/share/icons/hicolor/scalable/apps/$id.svg"
           "usr/share/metainfo/$id.metainfo.xml"
           "usr/share/icons/hicolor/32x32/apps/$id.png"
           "usr/share/icons/hicolor/64x64/apps/$id.png"
           "usr/share/icons/hicolor/128x128/apps/$id.png"
           usr/share/man/man6/serpientes.6.gz
           "$documentos/copyright" "$documentos/changelog.gz" "$documentos/README.md.gz")
for archivo in "${esperados[@]}"; do
    [ -f "$raiz/$archivo" ] || falla "not in the package: /$archivo"
done
# Nothing outside Debian's places: no /usr/local, no /usr/bin for a game, no
# staging folder leaking into the paths.
while IFS= read -r archivo; do
    case "${archivo#"$raiz"/}" in
        usr/games/* | usr/share/applications/* | usr/share/icons/* | usr/share/metainfo/* | usr/share/man/* | \
            "$documentos"/* | usr/lib/serpientes/* | usr/lib/*/serpientes/* | \
            usr/share/lintian/overrides/serpientes) ;;
        *) falla "a file where Debian does not expect it: ${archivo#"$raiz"}" ;;
    esac
done < <(find "$raiz" -type f)

# The program: stripped, no RPATH or RUNPATH, and it answers --version with
# no display at all.
programa="$raiz/usr/games/serpientes"
if [ -f "$programa" ]; then
    dinamica=$("$readelf" -d "$programa")
    grep -Eq 'RPATH|RUNPATH' <<<"$dinamica" && falla "the packaged program has a search path: $(grep -E 'RPATH|RUNPATH' <<<"$dinamica")"
    secciones=$("$readelf" -S "$programa")
    grep -q '\.symtab' <<<"$secciones" && falla "the packaged program is not stripped"
    dicho=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$programa" --version 2>&1) \
        || falla "the packaged program's --version failed: $dicho"
    [[ "$dicho" == *"$version"* ]] || falla "the packaged program's --version does not say $version: $dicho"
fi

# The module of the game across the internet, in the game's own folder of
# private libraries, with no search path either; the package depends on
# libnice, which only the module links.
modulo=$(find "$raiz/usr/lib" -name serpientes-internet.so 2>/dev/null | head -1)
if [ -z "$modulo" ]; then
    falla "not in the package: the module serpientes-internet.so"
else
    "$readelf" -d "$modulo" | grep -Eq 'RPATH|RUNPATH' && falla "the packaged module has a search path"
fi
[[ "$(campo Depends)" == *libnice10* ]] || falla "Depends lacks libnice10: '$(campo Depends)'"

# The desktop entry starts the packaged program.
while IFS= read -r orden; do
    ejecutable=${orden#Exec=}
    ejecutable=${ejecutable#\"}
    ejecutable=${ejecutable%%\"*}
    [ "$ejecutable" = /usr/games/serpientes ] || falla "the desktop entry runs '$ejecutable'"
done < <(grep '^Exec=' "$raiz/usr/share/applications/$id.desktop")
# Its main action asks how the computers are joined; the others choose the link themselves.
principal=$(grep -m1 '^Exec=' "$raiz/usr/share/applications/$id.desktop")
[[ "$principal" == *' --choose' ]] || falla "the desktop entry's main action does not open with --choose: $principal"

# The documents: compressed as Debian keeps them, one version everywhere.
for comprimido in "$raiz/usr/share/man/man6/serpientes.6.gz" "$raiz/$documentos/changelog.gz" \
    "$raiz/$documentos/README.md.gz"; do
    gzip -t "$comprimido" 2>/dev/null || falla "not a gzip file: ${comprimido#"$raiz"}"
done
head -n1 "$raiz/$documentos/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || falla "the copyright file is not in Debian's machine-readable format"
registro=$(gzip -dc "$raiz/$documentos/changelog.gz")
[[ "$registro" == "serpientes ($version) "* ]] \
    || falla "the changelog's latest entry is not version $version"
grep -q "<release version=\"$version\"" "$raiz/usr/share/metainfo/$id.metainfo.xml" \
    || falla "the AppStream metadata has no release $version"

# Every picture and link of the installed README (compressed, as Debian
# keeps long documents) that is not a web address is there beside it.
while IFS= read -r destino; do
    case "$destino" in
        http://* | https://* | mailto:* | '#'*) ;;
        *) [ -e "$raiz/$documentos/${destino%%#*}" ] || falla "the installed README points at $destino, which is not installed" ;;
    esac
done < <(gzip -dc "$raiz/$documentos/README.md.gz" | grep -o '](\([^)]*\))' | sed 's/^](\(.*\))$/\1/')

# The plain install.
cmake --install "$compilacion" --prefix "$carpeta/plano" >/dev/null
"$readelf" -d "$carpeta/plano/bin/serpientes" | grep -E 'RPATH|RUNPATH' \
    && falla "the installed program (cmake --install) has a search path"

[ "$fallos" -eq 0 ] || { echo "$fallos fault(s); what was unpacked is in $raiz" >&2; exit 1; }
echo "the package holds together"
