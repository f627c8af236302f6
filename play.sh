#!/usr/bin/env bash
# Installs what is missing, builds and opens the game.
#   ./play.sh                 two windows on this machine, joined by a virtual serial cable
#   ./play.sh --port DEVICE   one window on a real serial port (/dev/ttyUSB0, /dev/ttyS0, ...)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/paquetes.sh

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
fi

instalar_paquetes "${PAQUETES_JUEGO[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target serpientes

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No graphical display found (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
    echo "Run this from a desktop session, or with ssh -X, or under xvfb-run." >&2
    exit 1
fi

if [ "${1:-}" = "--port" ]; then
    [ -n "${2:-}" ] || { echo "--port needs a device, such as /dev/ttyUSB0" >&2; exit 2; }
    echo "Opening Serpientes y Escaleras on $2"
    exec build/serpientes --port "$2"
fi
[ $# -eq 0 ] || { echo "Unknown argument: $1 (try --help)" >&2; exit 2; }

cable=$(mktemp -d)
pids=()
limpiar() {
    trap - INT TERM EXIT
    [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null || true
    [ -n "${socat_pid:-}" ] && kill "$socat_pid" 2>/dev/null || true
    rm -rf "$cable"
}
trap limpiar EXIT
trap 'limpiar; exit 130' INT TERM

echo "Opening two windows joined by a virtual serial cable ($cable/a <-> $cable/b)"
socat pty,raw,echo=0,link="$cable/a" pty,raw,echo=0,link="$cable/b" &
socat_pid=$!
for _ in $(seq 50); do
    [ -e "$cable/a" ] && [ -e "$cable/b" ] && break
    sleep 0.1
done
[ -e "$cable/a" ] && [ -e "$cable/b" ] || { echo "socat could not make the virtual cable" >&2; exit 1; }

build/serpientes --port "$cable/a" -geometry 768x460+0+0 &
pids+=($!)
build/serpientes --port "$cable/b" -geometry 768x460+790+0 &
pids+=($!)
wait "${pids[@]}" || true
