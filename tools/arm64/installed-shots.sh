#!/usr/bin/env bash
# Starts the installed Kelumo under qemu-user on a private X server (the
# project's one starter, tools/lib/xvfb.sh, bound in at /src/lib) and takes
# a picture of the whole display once its splash, then once its menu, is
# shown.
#
# usage: installed-shots.sh OUT_DIR
set -euo pipefail
out=$1
work=$(mktemp -d)
# shellcheck source=../lib/xvfb.sh
source "$(dirname "$0")/../lib/xvfb.sh"
xvfb_start "$work" 1024x768x24

# The visible window of the given size, once it is there and drawn.
visible_window() {
    local size=$1 id
    for _ in $(seq 300); do
        for id in $(xdotool search --onlyvisible --name '^Kelumo$' 2>/dev/null); do
            if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $size\$"; then
                sleep 1
                return 0
            fi
        done
        kill -0 "$pid" 2>/dev/null || { echo "Kelumo has ended" >&2; return 1; }
        sleep 0.1
    done
    echo "no visible $size window in 30 s" >&2
    return 1
}

qemu-aarch64-static /usr/bin/kelumo >"$out/kelumo.log" 2>&1 &
pid=$!
trap 'kill "$pid" "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
visible_window 418x458
import -window root "$out/splash.png"
visible_window 800x600
import -window root "$out/menu.png"
echo "the splash and the menu of the installed kelumo ($(dpkg-query -W -f='${Architecture}' kelumo)) under qemu-user"
