#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where ./play.sh puts its two windows (scripts/colocacion.sh), for screens
# of several sizes, with the screen's size as the X tools report it. The
# tools are stood in for by functions that answer as they would.
set -euo pipefail
source "$(dirname "$0")/../scripts/colocacion.sh"

fallos=0
area_x=        # what xprop reports: left,top,width,height; empty for nothing
pantalla=      # what xdpyinfo reports: widthxheight; empty for nothing
xprop() {
    [ -n "$area_x" ] || return 1
    echo "_NET_WORKAREA(CARDINAL) = ${area_x//,/, }, ${area_x//,/, }"
}
xdpyinfo() {
    [ -n "$pantalla" ] || return 1
    printf 'name of display:    :0\nscreen #0:\n  dimensions:    %s pixels (338x270 millimeters)\n' "$pantalla"
}

caso() { # description, expected places
    local dicho=
    # Read as play.sh reads it: a process substitution keeps set -e, so a
    # tool that fails there must not end the function before it answers.
    IFS= read -r dicho < <(posiciones_ventanas) || true
    if [ "$dicho" = "$2" ]; then
        echo "PASS: $1: $dicho"
    else
        echo "FAIL: $1: $dicho, expected $2"
        fallos=$((fallos + 1))
    fi
}

# Each window is 790 x 500 pixels with its frame, about.
area_x=; pantalla=1920x1080
caso "1920 x 1080, side by side" "+0+0 +790+0"
pantalla=1280x1024
caso "1280 x 1024, one above the other" "+0+0 +0+524"
pantalla=1366x768
caso "1366 x 768, from opposite corners" "+0+0 +576+268"
pantalla=800x600
caso "800 x 600, smaller than both" "+0+0 +10+100"
pantalla=640x480
caso "640 x 480, smaller than one" "+0+0 +0+0"
area_x=0,32,1366,736; pantalla=1366x768
caso "a top panel of 32 pixels: its work area" "+0+32 +576+268"
area_x=72,0,1848,1080; pantalla=1920x1080
caso "a side panel: its work area, side by side" "+72+0 +862+0"
area_x=0,24,1280,1000; pantalla=1280x1024
caso "1280 x 1024 with a panel of 24 pixels: just tall enough for both" "+0+24 +0+524"
area_x=; pantalla=
caso "no screen size at all: taken as 1024 x 768" "+0+0 +234+268"

# Every place keeps the window's buttons (client x 592..697, y up to 200
# below the window's top) and tokens (x up to 577, y up to 420) on a
# 1366 x 768 screen.
area_x=; pantalla=1366x768
for lugar in $(posiciones_ventanas); do
    x=$(cut -d+ -f2 <<<"$lugar"); y=$(cut -d+ -f3 <<<"$lugar")
    if [ $((x + 697)) -gt 1366 ] || [ $((y + 420 + 30)) -gt 768 ]; then
        echo "FAIL: at $lugar the window's buttons or tokens leave a 1366 x 768 screen"
        fallos=$((fallos + 1))
    fi
done

[ "$fallos" -eq 0 ] || { echo "$fallos failed"; exit 1; }
