#!/usr/bin/env bash
# Starts the installed Kelumo under qemu-user on a private X server (the
# project's one starter, tools/lib/xvfb.sh, bound in at /src/lib, as is the
# watch of its screens, tools/lib/x-screens.sh) and takes a picture of the
# whole display once its splash, then once its menu, is shown.
#
# usage: installed-shots.sh OUT_DIR
set -euo pipefail
out=$1
work=$(mktemp -d)
# shellcheck source=../lib/xvfb.sh
source "$(dirname "$0")/../lib/xvfb.sh"
xvfb_start "$work" 1024x768x24

# shellcheck source=../lib/x-screens.sh
source "$(dirname "$0")/../lib/x-screens.sh"

qemu-aarch64-static /usr/bin/kelumo >"$out/kelumo.log" 2>&1 &
pid=$!
trap 'kill "$pid" "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# Each screen alone, then a second for it to be drawn.
wait_for_screen "$pid" Kelumo 418x458 >/dev/null
sleep 1
import -window root "$out/splash.png"
wait_for_screen "$pid" Kelumo 800x600 >/dev/null
sleep 1
import -window root "$out/menu.png"
echo "the splash and the menu of the installed kelumo ($(dpkg-query -W -f='${Architecture}' kelumo)) under qemu-user"
