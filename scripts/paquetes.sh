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
# libnice-dev builds the module that plays across the internet (ICE), and
# qtkeychain-qt6-dev lets it keep the relay's password in the desktop's
# keyring.
PAQUETES_JUEGO=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-serialport-dev
                libgl-dev qt6-qpa-plugins qt6-translations-l10n socat x11-utils help2man libnice-dev
                qtkeychain-qt6-dev)

# What making the Debian package needs on top (scripts/paquete.sh):
# dpkg-buildpackage (dpkg-dev) and dh (debhelper), and lintian to check the
# package.
PAQUETES_PAQUETE=(dpkg-dev debhelper lintian)

# What the tests need on top: the validators of the desktop entry and the
# AppStream metadata, what makes the Debian package (the test of the package
# runs scripts/paquete.sh), and readelf (binutils), which looks into the
# packaged program. Tests build network namespaces (ip of iproute2 brings up
# their loopback), and the lab of the internet game adds routers that
# translate addresses (nftables) and a STUN server (coturn, whose own service
# stays off). What plays the real program on a virtual display
# (scripts/repeticion.py): python3, a virtual X display, a way to press the
# window's buttons, and a way to take the pictures.
PAQUETES_PRUEBAS=(appstream desktop-file-utils "${PAQUETES_PAQUETE[@]}" binutils iproute2 nftables coturn
                  python3 xvfb xdotool imagemagick)

# What the fuzz target needs on top (scripts/fuzz.sh): clang and its
# libFuzzer and sanitizer runtimes.
PAQUETES_FUZZ=(clang libclang-rt-14-dev)

# What scripts/capturas.sh needs on top: a virtual X display, a way to press
# the window's buttons, and a way to take the pictures.
PAQUETES_CAPTURAS=(xvfb xdotool imagemagick)

# What scripts/icono.sh needs: an SVG renderer for the window's icon.
PAQUETES_ICONO=(librsvg2-bin)
