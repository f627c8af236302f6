#!/usr/bin/env bash
# Makes the README's screenshots from the real program on a virtual X
# display (Xvfb):
#   docs/screenshots/inicio.png       two windows joined by a virtual cable, as ./play.sh opens them
#   docs/screenshots/negociacion.png  the turn-order roll ("Turno") just decided
#   docs/screenshots/partida.png      a game under way, both tokens on the board
# For the last two this script plays the other computer: it holds the far end
# of the cable, reads the rolls the window sends and sends rolls of its own,
# exactly the two-character texts (" 5") that the other program would send.
# The window's own rolls are random; a game it wins at once (a 3 from square
# 97) is started again.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/paquetes.sh

construccion=${SERPIENTES_BUILD_DIR:-build}
programa="$construccion/serpientes"
destino=docs/screenshots

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_CAPTURAS[@]}"
cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$construccion" --target serpientes >/dev/null
mkdir -p "$destino"

trabajo=$(mktemp -d "${TMPDIR:-/tmp}/capturas.XXXXXX")
procesos=()
# Last started, first ended: the windows go before the cable under them.
terminar_procesos() {
    local i
    for (( i = ${#procesos[@]} - 1; i >= 0; i-- )); do
        kill "${procesos[i]}" 2>/dev/null || true
        wait "${procesos[i]}" 2>/dev/null || true
    done
    procesos=()
}
limpiar() {
    exec 5>&- 2>/dev/null || true
    terminar_procesos
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$trabajo"
}
trap limpiar EXIT
trap 'exit 130' INT TERM

# --- A display of our own -------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1600x480x24 -nolisten tcp 3>"$trabajo/pantalla" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$trabajo/pantalla" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$trabajo/pantalla")"
export XDG_RUNTIME_DIR="$trabajo"
export LANG=C.UTF-8

# A control of a window that stands at the screen's top-left corner, by its
# place in twips (15 to a pixel) below the menu bar: a click on its centre.
pulsar() { # left top width height
    xdotool mousemove $(( ($1 + $3 / 2) / 15 )) $(( barra_menu + ($2 + $4 / 2) / 15 )) click 1
}
pulsar_turno() { pulsar 8880 1800 855 495; }
pulsar_tirar() { pulsar 8880 600 1575 855; }

# The window of a process, once shown; several when a message box is open.
ventanas_de() {
    xdotool search --onlyvisible --pid "$1" --name 'Serpientes y Escaleras' 2>/dev/null || true
}
esperar_ventana() {
    local pid=$1
    for _ in $(seq 100); do
        [ -n "$(ventanas_de "$pid")" ] && { sleep 0.5; return 0; }
        sleep 0.1
    done
    echo "capturas.sh: the window of process $pid did not show" >&2
    return 1
}

# A cable of two pseudo-terminals: $trabajo/$1a <-> $trabajo/$1b.
cable() {
    socat pty,raw,echo=0,link="$trabajo/$1a" pty,raw,echo=0,link="$trabajo/$1b" &
    procesos+=($!)
    for _ in $(seq 50); do
        [ -e "$trabajo/$1a" ] && [ -e "$trabajo/$1b" ] && return 0
        sleep 0.1
    done
    echo "capturas.sh: socat could not make the virtual cable" >&2
    return 1
}

# --- 1. Two windows just opened, side by side ---------------------------------
cable inicio
"$programa" --port "$trabajo/inicioa" -geometry +0+0 &
procesos+=($!)
esperar_ventana "${procesos[-1]}"
"$programa" --port "$trabajo/iniciob" -geometry +800+0 &
procesos+=($!)
esperar_ventana "${procesos[-1]}"
import -window root -crop 1568x453+0+0 +repage "$destino/inicio.png"
terminar_procesos

# --- 2 and 3. One window, and this script as the other computer ----------------
# The roll the window sent, read from the far end of the cable.
leer_tirada() {
    local tirada
    read -r -N 2 -t 5 -u 5 tirada || { echo "capturas.sh: the window sent no roll" >&2; return 1; }
    echo "${tirada// /}"
}
enviar_tirada() {
    printf ' %d' "$1" >&5
}
# A walk of n steps takes n ticks of half a second.
esperar_pasos() {
    sleep "$(( ($1 + 2) / 2 ))"
}

partida() {
    cable juego
    "$programa" --port "$trabajo/juegoa" -geometry +0+0 &
    procesos+=($!)
    local ventana_pid=${procesos[-1]}
    exec 5<>"$trabajo/juegob"
    esperar_ventana "$ventana_pid"
    local ventana
    ventana=$(ventanas_de "$ventana_pid" | head -n 1)
    # The client area is 434 pixels high; the menu bar takes the rest.
    barra_menu=$(( $(xdotool getwindowgeometry --shell "$ventana" | sed -n 's/^HEIGHT=//p') - 434 ))

    # Turn order: the other side rolls higher and starts; a 6 here is a tie
    # that both roll again.
    local propia=6
    while [ "$propia" -eq 6 ]; do
        pulsar_turno
        propia=$(leer_tirada)
        enviar_tirada 6
        sleep 0.5
    done
    import -window "$ventana" "$destino/negociacion.png"

    # The other side moves token 2 one square; then this window rolls.
    enviar_tirada 1
    esperar_pasos 1
    pulsar_tirar
    propia=$(leer_tirada)
    esperar_pasos "$propia"
    if [ "$(ventanas_de "$ventana_pid" | wc -l)" -gt 1 ]; then
        echo "Token 1 won at once with a 3; starting again."
        exec 5>&-
        terminar_procesos
        return 1
    fi
    # From square 98 a 6 turns back at 100 and lands on 96: the snake takes
    # token 2 down to 69.
    enviar_tirada 6
    esperar_pasos 6
    import -window "$ventana" "$destino/partida.png"
    exec 5>&-
    terminar_procesos
}

for intento in $(seq 10); do
    partida && break
    [ "$intento" -lt 10 ] || { echo "capturas.sh: no game without an early win" >&2; exit 1; }
done
echo "Screenshots written to $destino/: $(cd "$destino" && echo *.png)"
