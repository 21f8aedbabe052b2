#!/usr/bin/env bash
# Makes the pictures of every screen in docs/screenshots/ (or the folder
# given), on a virtual X display, the way the program looks on a desktop.
# Run after ./dev.sh test has built the project. QT_SCALE_FACTOR sets the
# device scale, KELUMO_DESKTOP the size of the virtual desktop (1920x1440),
# KELUMO_SHOT_FORMAT the picture format (png; ppm for pixels alone),
# KELUMO_EMULATOR the program that runs a cross build's tool (e.g.
# qemu-aarch64-static).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${KELUMO_BUILD_DIR:-$here/build}"
out="${1:-$here/docs/screenshots}"
scale="${QT_SCALE_FACTOR:-1}"
desktop="${KELUMO_DESKTOP:-1920x1440}"
mkdir -p "$out"
# Qt wants a private runtime folder, which a desktop session gives.
runtime=
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime=$(mktemp -d)
    export XDG_RUNTIME_DIR=$runtime
fi
work=$(mktemp -d)
xvfb_pid=
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$work" ${runtime:+"$runtime"}' EXIT
# shellcheck source=tools/lib/xvfb.sh
source "$here/tools/lib/xvfb.sh"
xvfb_start "$work" "${desktop}x24" || exit 1
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
    ${KELUMO_EMULATOR:-} "$build/tools/screenshots/kelumo-screenshots" "$out" "${KELUMO_SHOT_FORMAT:-png}"
ls "$out"
