# SPDX-License-Identifier: GPL-3.0-or-later
# Where ./play.sh puts its two windows, for the screen it finds. Sourced by
# play.sh and scripts/capturas.sh.
#
# Side by side when the screen is wide enough, one above the other when it is
# tall enough, and otherwise from opposite corners, overlapping, so that each
# window's "Turno", "Tirar Dado" and tokens stay on the screen. The screen is
# the desktop's work area (without its panels) where the window manager
# publishes it, else the whole X screen, else taken as 1024 x 768. A Wayland
# desktop may place the windows itself.

# A window with its menu bar, frame and title bar, in pixels, about: the
# client area is 768 x 434.
ANCHO_VENTANA=790
ALTO_VENTANA=500

# Prints the work area: left top width height.
area_de_trabajo() {
    local area
    # Without a display both tools fail: the fallback below serves.
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^_NET_WORKAREA(CARDINAL) = //p' |
           tr -d ' ' | cut -d, -f1-4 | tr ',' ' ') || true
    if [ -n "$area" ] && [ "$(wc -w <<<"$area")" -eq 4 ]; then
        echo "$area"
        return
    fi
    area=$(xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p' | head -n 1) || true
    if [ -n "$area" ]; then
        echo "0 0 $area"
        return
    fi
    echo "0 0 1024 768"
}

# Prints the two windows' places as X geometries: "+x1+y1 +x2+y2".
posiciones_ventanas() {
    local x y ancho alto
    read -r x y ancho alto < <(area_de_trabajo)
    if [ "$ancho" -ge $((2 * ANCHO_VENTANA)) ]; then
        echo "+$x+$y +$((x + ANCHO_VENTANA))+$y"
    elif [ "$alto" -ge $((2 * ALTO_VENTANA)) ]; then
        echo "+$x+$y +$x+$((y + alto - ALTO_VENTANA))"
    else
        local x2=$((x + ancho - ANCHO_VENTANA)) y2=$((y + alto - ALTO_VENTANA))
        [ "$x2" -ge "$x" ] || x2=$x
        [ "$y2" -ge "$y" ] || y2=$y
        echo "+$x+$y +$x2+$y2"
    fi
}
