#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The lab's network, in namespaces of its own on this one machine: an
# "internet" with a STUN and TURN server on 10.0.0.1 and a default route to
# a namespace that drops what it gets (as the real internet has a route for
# every address), two home routers that translate addresses, and a home
# behind each.
#
#                       10.0.0.1 (the server, on the internet's loopback)
#   casa-a --- router-a ====== internet ====== router-b --- casa-b
#   192.168.1.2   .1  10.0.1.2  .1 | .1  10.0.2.2  .1   192.168.2.2
#                                  | 10.255.0.1
#                               sumidero .2 (drops everything)
#
# Every address is a private one, inside these namespaces: nothing reaches
# the machine's own network. The namespaces are named PREFIX-internet,
# PREFIX-router-a, ... where PREFIX ends in the process id of the test that
# owns them, so that two runs at once never share one, and a run can tell
# what a dead run left behind.
#
#   red.sh montar PREFIX MODO  builds it; MODO is how the routers translate:
#                              "igual" (the same outside port for one inside
#                              port, as most home routers) or "aleatorio"
#                              (a new outside port for every destination)
#   red.sh olvido PREFIX S     the routers forget a silent mapping after S s
#   red.sh cortar PREFIX       the internet stops carrying the homes' packets
#   red.sh directos PREFIX     how many packets reached a home straight from
#                              the other one's router, not through the server
#   red.sh quitar PREFIX       removes it all
#   red.sh limpiar BASE        removes what runs named BASE-PID left, whose
#                              process PID is gone
set -euo pipefail

espacios() { printf '%s\n' "$1-internet" "$1-sumidero" "$1-router-a" "$1-router-b" "$1-casa-a" "$1-casa-b"; }

en() { local ns=$1; shift; ip -n "$ns" "$@"; }

# A cable between two namespaces: interface $2 in $1, $4 in $3.
cable() { ip -n "$1" link add "$2" type veth peer name "$4" netns "$3"; }

# Addresses and routes inside namespace $1, with its loopback up.
direccion() { en "$1" addr add "$3" dev "$2"; en "$1" link set "$2" up; }

enrutar() { ip netns exec "$1" sysctl -qw net.ipv4.ip_forward=1; }

# A home router: translates what leaves by "wan", and lets in from outside
# only what answers something sent from inside (conntrack), as a home
# router does. Without that rule a Linux router answers an unsolicited
# packet with a conntrack entry of its own, which makes masquerade pick a
# new port: no home router behaves so.
router() {
    local ns=$1 modo=$2 traduccion=masquerade
    [ "$modo" = aleatorio ] && traduccion="masquerade fully-random"
    enrutar "$ns"
    ip netns exec "$ns" nft -f - <<EOF
table ip casa {
    chain salida { type nat hook postrouting priority srcnat; oifname "wan" $traduccion; }
    chain entrada { type filter hook input priority filter; iifname "wan" ct state new drop; }
    chain paso {
        type filter hook forward priority filter
        iifname "wan" ct state new drop
        # What comes in from another home, not through the server.
        iifname "wan" ip saddr != 10.0.0.1 counter
    }
}
EOF
}

montar() {
    local p=$1 modo=$2
    case "$modo" in igual | aleatorio) ;; *) echo "red.sh: modo \"$modo\": igual o aleatorio" >&2; exit 2 ;; esac
    local ns
    for ns in $(espacios "$p"); do
        ip netns add "$ns"
        en "$ns" link set lo up
    done
    local inet=$p-internet
    # The server's address, the internet's own.
    direccion "$inet" lo 10.0.0.1/32
    enrutar "$inet"

    cable "$inet" sumidero "$p-sumidero" internet
    direccion "$inet" sumidero 10.255.0.1/30
    direccion "$p-sumidero" internet 10.255.0.2/30
    en "$inet" route add default via 10.255.0.2
    ip netns exec "$p-sumidero" nft -f - <<EOF
table inet sumidero {
    chain entrada { type filter hook input priority filter; policy drop; }
}
EOF

    local lado red
    for lado in a b; do
        red=$([ $lado = a ] && echo 1 || echo 2)
        cable "$inet" "router-$lado" "$p-router-$lado" wan
        direccion "$inet" "router-$lado" "10.0.$red.1/30"
        direccion "$p-router-$lado" wan "10.0.$red.2/30"
        en "$p-router-$lado" route add default via "10.0.$red.1"
        cable "$p-router-$lado" casa "$p-casa-$lado" lan
        direccion "$p-router-$lado" casa "192.168.$red.1/24"
        direccion "$p-casa-$lado" lan "192.168.$red.2/24"
        en "$p-casa-$lado" route add default via "192.168.$red.1"
        router "$p-router-$lado" "$modo"
    done
}

# conntrack's timeouts for UDP, in the routers alone: a mapping that has
# carried nothing for S seconds is forgotten.
olvido() {
    local lado
    for lado in a b; do
        ip netns exec "$1-router-$lado" sysctl -qw net.netfilter.nf_conntrack_udp_timeout="$2" \
            net.netfilter.nf_conntrack_udp_timeout_stream="$2"
    done
}

cortar() {
    ip netns exec "$1-internet" nft -f - <<EOF
table inet corte {
    chain paso { type filter hook forward priority filter; policy drop; }
}
EOF
}

directos() {
    local lado total=0 contados
    for lado in a b; do
        contados=$(ip netns exec "$1-router-$lado" nft list chain ip casa paso |
            sed -n 's/.*counter packets \([0-9]*\).*/\1/p')
        total=$((total + contados))
    done
    echo "$total"
}

# Ends what still runs in the namespaces, then removes them.
quitar() {
    local ns pids
    for ns in $(espacios "$1"); do
        [ -e "/run/netns/$ns" ] || continue
        pids=$(ip netns pids "$ns" 2>/dev/null || true)
        [ -n "$pids" ] && kill -KILL $pids 2>/dev/null || true
        ip netns delete "$ns" 2>/dev/null || true
    done
}

# Whether process $1 still runs (a zombie, killed and not yet reaped, does not).
vive() { [ -r "/proc/$1/stat" ] && ! awk '{ exit $3 != "Z" }' "/proc/$1/stat"; }

limpiar() {
    local base=$1 ns
    for ns in $(ip netns list | awk '{print $1}'); do
        [[ "$ns" =~ ^"$base"-([0-9]+)- ]] || continue
        vive "${BASH_REMATCH[1]}" || quitar "$base-${BASH_REMATCH[1]}"
    done
}

orden=${1:-}
shift || true
case "$orden" in
    montar) montar "$@" ;;
    olvido) olvido "$@" ;;
    cortar) cortar "$@" ;;
    directos) directos "$@" ;;
    quitar) quitar "$@" ;;
    limpiar) limpiar "$@" ;;
    *) sed -n '2,/^set -e/p' "$0" | sed '$d' >&2; exit 2 ;;
esac
