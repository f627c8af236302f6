# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages given as arguments that are not installed yet,
# through apt-get (with sudo when not root). Sourced by the play and test
# commands.

instalar_paquetes() {
    local faltan=()
    local paquete
    for paquete in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$paquete" 2>/dev/null | grep -q 'install ok installed'; then
            faltan+=("$paquete")
        fi
    done
    [ ${#faltan[@]} -eq 0 ] && return 0

    local como_root=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install: ${faltan[*]}" >&2; return 1; }
        como_root=(sudo)
    fi
    echo "Installing missing packages: ${faltan[*]}"
    "${como_root[@]}" apt-get update -qq
    case " ${faltan[*]} " in *" coturn "*) sin_servicio_turn "${como_root[@]}" ;; esac
    DEBIAN_FRONTEND=noninteractive "${como_root[@]}" apt-get install -y -qq --no-install-recommends "${faltan[@]}"
    case " ${faltan[*]} " in *" coturn "*) sin_servicio_turn "${como_root[@]}" ;; esac
}

# The tests start their own TURN server, inside a network namespace of their
# own: coturn's package must not leave one running on this machine, now or
# after a reboot. Masked under systemd (before the package is installed, so
# that it never starts), switched off for the init scripts otherwise.
sin_servicio_turn() {
    if [ -d /run/systemd/system ]; then
        "$@" systemctl mask --now coturn.service >/dev/null 2>&1 || true
    fi
    if [ -x /etc/init.d/coturn ]; then
        "$@" /etc/init.d/coturn stop >/dev/null 2>&1 || true
        "$@" update-rc.d coturn disable >/dev/null 2>&1 || true
    fi
}

# What building and running the game needs; qt6-translations-l10n gives Qt's
# own texts, such as the message boxes' buttons, in Spanish; help2man writes
# the manual page, which every build makes.
# x11-utils (xprop, xdpyinfo) tells play.sh the screen's size.
# libnice-dev builds the module that plays across the internet (ICE).
PAQUETES_JUEGO=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-serialport-dev
                libgl-dev qt6-qpa-plugins qt6-translations-l10n socat x11-utils help2man libnice-dev)

# What making the Debian package needs on top (scripts/paquete.sh): CPack
# finds the program with file and reads the libraries it needs with
# dpkg-shlibdeps (dpkg-dev); lintian checks the package.
PAQUETES_PAQUETE=(dpkg-dev file lintian)

# What the tests need on top: the validators of the desktop entry and the
# AppStream metadata, and what makes, opens and checks the Debian package (the
# test of the package: dpkg-dev, file, readelf of binutils, lintian).
# The lab of the internet game (tests/laboratorio, as root) builds network
# namespaces (iproute2), routers that translate addresses (nftables) and a
# STUN and TURN server (coturn, whose own service stays off).
PAQUETES_PRUEBAS=(appstream desktop-file-utils dpkg-dev file binutils lintian iproute2 nftables coturn)

# What the fuzz target needs on top (scripts/fuzz.sh): clang and its
# libFuzzer and sanitizer runtimes.
PAQUETES_FUZZ=(clang libclang-rt-14-dev)

# What scripts/capturas.sh needs on top: a virtual X display, a way to press
# the window's buttons, and a way to take the pictures.
PAQUETES_CAPTURAS=(xvfb xdotool imagemagick)

# What scripts/icono.sh needs: an SVG renderer for the window's icon.
PAQUETES_ICONO=(librsvg2-bin)
