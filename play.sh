#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game (the preset entrega, in build/)
# and opens it.
#   ./play.sh              two windows on this machine, joined by a virtual serial cable
#   ./play.sh OPTION...    one window, given those options: --port DEVICE, --listen,
#                          --connect HOST, --choose, ... (build/serpientes --help lists them)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/paquetes.sh
source scripts/colocacion.sh

programa=build/serpientes

# This script's own help: the comment above, without its first two lines.
if [ $# -eq 1 ] && { [ "$1" = --help ] || [ "$1" = -h ]; }; then
    awk 'NR > 2 && /^#/ { sub(/^# ?/, ""); print; next } NR > 2 { exit }' "$0"
    exit 0
fi

# --- Install and build --------------------------------------------------------
instalar_paquetes "${PAQUETES_JUEGO[@]}"
mkdir -p build
registro=build/play-build.log
[ -x "$programa" ] || echo "Building the game (the first time takes a few minutes)..."
if ! { cmake --preset entrega && cmake --build --preset entrega; } >"$registro" 2>&1; then
    tail -n 30 "$registro" >&2
    echo "play.sh: the build failed; the whole log is in $registro" >&2
    exit 1
fi

# --- One window: the options are the program's, which checks them ------------
[ $# -eq 0 ] || exec "$programa" "$@"

# --- Two windows joined by a virtual null-modem cable -------------------------
cable=
socat_pid=
ventanas=()

limpiar() {
    trap - EXIT INT TERM HUP
    local pid
    for pid in "${ventanas[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${ventanas[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$socat_pid" ]; then
        kill "$socat_pid" 2>/dev/null || true
        wait "$socat_pid" 2>/dev/null || true
    fi
    [ -z "$cable" ] || rm -rf "$cable"
}
trap limpiar EXIT
trap 'echo; echo "Stopped: the game is closed${cable:+ and the cable removed}."; limpiar; exit 130' INT
trap 'limpiar; exit 143' TERM HUP

cable=$(mktemp -d "${TMPDIR:-/tmp}/serpientes.XXXXXX")
# In a session of its own, so that Ctrl+C reaches only this script, which
# closes the windows before it removes the cable under them.
setsid socat pty,raw,echo=0,link="$cable/a" pty,raw,echo=0,link="$cable/b" &
socat_pid=$!
for _ in $(seq 50); do
    [ -e "$cable/a" ] && [ -e "$cable/b" ] && break
    sleep 0.1
done
if [ ! -e "$cable/a" ] || [ ! -e "$cable/b" ]; then
    echo "play.sh: socat could not make the virtual cable" >&2
    exit 1
fi

echo "Serpientes y Escaleras: two windows joined by a virtual serial cable ($cable/a <-> $cable/b);" \
    "closing one window ends both; Ctrl+C stops them."
read -r lugar_a lugar_b < <(posiciones_ventanas)
"$programa" --port "$cable/a" -geometry "$lugar_a" &
ventanas+=($!)
"$programa" --port "$cable/b" -geometry "$lugar_b" &
ventanas+=($!)

# When one window ends, the cable goes with it, as if it were pulled out: the
# other window reports the lost link instead of waiting for rolls that can
# no longer come, and ends when its player has read that. The first window's
# end is what the script reports; the other's lost link (status 1) is
# expected.
sigue() { kill -0 "$1" 2>/dev/null; }
while sigue "${ventanas[0]}" && sigue "${ventanas[1]}"; do
    sleep 0.2
done
primera=${ventanas[0]} otra=${ventanas[1]}
sigue "$primera" && primera=${ventanas[1]} otra=${ventanas[0]}
estado=0
wait "$primera" || estado=$?
kill "$socat_pid" 2>/dev/null || true
wait "$socat_pid" 2>/dev/null || true
socat_pid=
estado_otra=0
wait "$otra" || estado_otra=$?
ventanas=()
[ "$estado_otra" -le 1 ] || [ "$estado" -ne 0 ] || estado=$estado_otra
exit "$estado"
