#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's screenshots from the real program on a virtual X
# display (Xvfb) of 1280 x 1024 pixels:
#   docs/screenshots/inicio.png       the whole screen with the two windows that ./play.sh opens
#                                     and places, just opened
#   docs/screenshots/dos-ventanas.png the same two windows after a move of each
#   docs/screenshots/negociacion.png  the turn-order roll ("Turno") just decided
#   docs/screenshots/partida.png      a game under way, both tokens on the board
# For the first, this script runs ./play.sh itself and presses the buttons of
# both windows. For the last two it plays the other computer: it holds the far
# end of the cable, reads the rolls the window sends and sends rolls of its
# own, exactly the two-character texts (" 5") that the other program would
# send. The windows' own rolls are random; a game won at once (a 3 from
# square 97) is started again.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/paquetes.sh

programa=build/serpientes
destino=docs/screenshots

instalar_paquetes "${PAQUETES_JUEGO[@]}" "${PAQUETES_CAPTURAS[@]}"
# The game as it ships: the preset entrega, the tree of ./play.sh.
cmake --preset entrega >/dev/null
cmake --build --preset entrega >/dev/null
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$trabajo/pantalla" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$trabajo/pantalla" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$trabajo/pantalla")"
export XDG_RUNTIME_DIR="$trabajo"
export LANG=C.UTF-8

# A control of a window by its place in twips (15 to a pixel) below the menu
# bar: a click on its centre. The window stands at the screen's top-left
# corner, or $arriba pixels below it.
arriba=0
pulsar() { # left top width height
    xdotool mousemove $(( ($1 + $3 / 2) / 15 )) $(( arriba + barra_menu + ($2 + $4 / 2) / 15 )) click 1
}
pulsar_turno() { pulsar 8880 1800 855 495; }
pulsar_tirar() { pulsar 8880 600 1575 855; }
# The menu bar's height: the client area is 434 pixels high.
medir_barra_menu() { # window
    barra_menu=$(( $(xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p') - 434 ))
}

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

# --- 1. The two windows of ./play.sh, just opened and after a move of each -------
# The windows of ./play.sh, the upper first; more than two when a message box
# is open.
ventanas_de_play() {
    local ventana
    for ventana in $(xdotool search --onlyvisible --name 'Serpientes y Escaleras' 2>/dev/null); do
        echo "$(xdotool getwindowgeometry --shell "$ventana" | sed -n 's/^Y=//p') $ventana"
    done | sort -n | cut -d' ' -f2
}
# Presses a button in both windows; a hidden button is not there to press.
pulsar_en_las_dos() { # pulsar_turno or pulsar_tirar
    local y
    for y in "${alturas[@]}"; do
        arriba=$y
        "$1"
        sleep 0.3
    done
    arriba=0
}
dos_ventanas() {
    ./play.sh >"$trabajo/play.log" 2>&1 &
    play_pid=$!
    procesos+=("$play_pid")
    for _ in $(seq 200); do
        [ "$(ventanas_de_play | wc -l)" -ge 2 ] && break
        sleep 0.1
    done
    sleep 0.5
    local ventanas=($(ventanas_de_play))
    [ "${#ventanas[@]}" -eq 2 ] || { echo "capturas.sh: ./play.sh showed no two windows" >&2; return 1; }
    import -window root "$destino/inicio.png"
    medir_barra_menu "${ventanas[0]}"
    alturas=()
    local ventana
    for ventana in "${ventanas[@]}"; do
        alturas+=("$(xdotool getwindowgeometry --shell "$ventana" | sed -n 's/^Y=//p')")
    done
    # "Turno" in both, again after a tie; then the starting side moves, and
    # the other. A walk takes at most 3.5 s.
    local vez
    for vez in 1 2 3; do
        pulsar_en_las_dos pulsar_turno
        sleep 0.5
    done
    for vez in 1 2; do
        pulsar_en_las_dos pulsar_tirar
        sleep 4
    done
    if [ "$(ventanas_de_play | wc -l)" -ne 2 ]; then
        echo "A window won at once, or the turn order is still open; starting again."
        kill "$play_pid" 2>/dev/null || true
        wait "$play_pid" 2>/dev/null || true
        procesos=()
        return 1
    fi
    import -window root "$destino/dos-ventanas.png"
    kill "$play_pid" 2>/dev/null || true
    wait "$play_pid" 2>/dev/null || true
    procesos=()
}
for intento in $(seq 10); do
    dos_ventanas && break
    [ "$intento" -lt 10 ] || { echo "capturas.sh: no two-window game without an early win" >&2; exit 1; }
done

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
    medir_barra_menu "$ventana"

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
