#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds and opens the game.
#   ./play.sh                 two windows on this machine, joined by a virtual serial cable
#   ./play.sh --port DEVICE   one window on a serial port (/dev/ttyUSB0, /dev/ttyS0, ...)
#   ./play.sh --listen        one window that waits for the other computer on TCP port 5555
#   ./play.sh --connect HOST  one window that plays with HOST (HOST:PORT, [IPv6]:PORT) over the network
# --listen and --connect take --tcp-port PORT too. The build goes to build/
# (another folder: SERPIENTES_BUILD_DIR=folder ./play.sh).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/paquetes.sh
source scripts/colocacion.sh

construccion=${SERPIENTES_BUILD_DIR:-build}
programa="$construccion/serpientes"

uso() {
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
}

falla() {
    echo "play.sh: $*" >&2
    exit 2
}

# --- What to do -------------------------------------------------------------
dispositivo=
red=()
case ${1:-} in
    --listen | --connect | --connect=?* | --tcp-port | --tcp-port=?*)
        # Over the network: the game checks these options itself.
        red=("$@")
        set --
        ;;
esac
case $# in
    0) ;;
    1)
        case $1 in
            -h | --help) uso; exit 0 ;;
            --port=?*) dispositivo=${1#--port=} ;;
            --port) falla "--port needs a device, such as /dev/ttyUSB0" ;;
            *) falla "unknown argument: $1 (try --help)" ;;
        esac
        ;;
    2)
        [ "$1" = --port ] || falla "unknown argument: $1 (try --help)"
        dispositivo=$2
        ;;
    *) falla "too many arguments (try --help)" ;;
esac

if [ -n "$dispositivo" ] && [ ! -e "$dispositivo" ]; then
    puertos=$(ls /dev/ttyUSB* /dev/ttyACM* /dev/ttyS* 2>/dev/null | head -n 8 | tr '\n' ' ' || true)
    echo "play.sh: $dispositivo does not exist. Serial ports here: ${puertos:-none}" >&2
    exit 2
fi

# Without a display no window can open: say so now, before building.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "play.sh: no graphical display (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
    echo "Run it from a desktop session, over ssh -X, or under xvfb-run." >&2
    exit 1
fi

# --- Install and build --------------------------------------------------------
instalar_paquetes "${PAQUETES_JUEGO[@]}"
registro="$construccion/play-build.log"
mkdir -p "$construccion"
[ -x "$programa" ] || echo "Building the game (the first time takes a few minutes)..."
if ! { cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$construccion" --target serpientes; } >"$registro" 2>&1; then
    tail -n 30 "$registro" >&2
    echo "play.sh: the build failed; the whole log is in $registro" >&2
    exit 1
fi

# --- Run the windows, and end them with this script ----------------------------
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

abrir_ventana() { # device, then options for Qt
    "$programa" --port "$@" &
    ventanas+=($!)
}

abrir_ventana_en_red() { # the network options
    "$programa" "$@" &
    ventanas+=($!)
}

# Says why, when a window aborted: it could not reach the display.
sin_pantalla_si_aborto() { # exit status
    if [ "$1" -eq 134 ]; then
        echo "play.sh: no window could open on display '${DISPLAY:-${WAYLAND_DISPLAY:-}}':" \
            "is it running, and may you use it?" >&2
    fi
}

# Waits for every window; a window that aborted could not reach the display.
esperar_ventanas() {
    local pid estado peor=0
    for pid in "${ventanas[@]}"; do
        estado=0
        wait "$pid" || estado=$?
        [ "$estado" -eq 0 ] || peor=$estado
    done
    sin_pantalla_si_aborto "$peor"
    return "$peor"
}

# --- One window over the network ---------------------------------------------
if [ ${#red[@]} -gt 0 ]; then
    echo "Serpientes y Escaleras: one window over the network (serpientes ${red[*]}); its status bar says what" \
        "the link is doing. Close it or press Ctrl+C to stop."
    abrir_ventana_en_red "${red[@]}"
    estado=0
    esperar_ventanas || estado=$?
    exit "$estado"
fi

# --- One window on a real port ----------------------------------------------
if [ -n "$dispositivo" ]; then
    echo "Serpientes y Escaleras: one window on $dispositivo (9600 baud, 8N1, no flow control);" \
        "close it or press Ctrl+C to stop."
    abrir_ventana "$dispositivo"
    estado=0
    esperar_ventanas || estado=$?
    exit "$estado"
fi

# --- Two windows joined by a virtual null-modem cable -----------------------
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
abrir_ventana "$cable/a" -geometry "$lugar_a"
abrir_ventana "$cable/b" -geometry "$lugar_b"

# When one window ends, the cable goes with it, as if it were pulled out: the
# other window reports the lost link instead of waiting for rolls that can
# no longer come, and ends when its player has read that. The first window's
# end is what the script reports; the other's lost link is expected.
sigue() { kill -0 "$1" 2>/dev/null; }
while sigue "${ventanas[0]}" && sigue "${ventanas[1]}"; do
    sleep 0.2
done
primera=${ventanas[0]}
sigue "$primera" && primera=${ventanas[1]}
estado=0
wait "$primera" || estado=$?
kill "$socat_pid" 2>/dev/null || true
wait "$socat_pid" 2>/dev/null || true
socat_pid=
quedan=()
for pid in "${ventanas[@]}"; do
    [ "$pid" = "$primera" ] || quedan+=("$pid")
done
ventanas=("${quedan[@]}")
sin_pantalla_si_aborto "$estado"
otra=0
esperar_ventanas || otra=$?
[ "$otra" -le 1 ] || [ "$estado" -ne 0 ] || estado=$otra
exit "$estado"
