#!/usr/bin/env bash
# Kelumo on a desktop that changes size, as when a projector is plugged in:
# the screen shown is centred again and fitted as one opened on that
# desktop, smaller where it no longer fits, larger again up to its design's
# size where it grows back, with the very pixels it had before; a hidden
# screen follows when next shown. The desktop changes through RandR modes
# of the private X server.
#
# usage: display-change.sh KELUMO WINDOW_PIXELS [RUNNER...]
#                           (run through x-session.sh, 1280x1024)
#   WINDOW_PIXELS   the tests' tool that writes a window's pixels
#   RUNNER          if given, runs KELUMO and WINDOW_PIXELS (an emulator for
#                   a cross build)
set -Eeuo pipefail

kelumo=$1 window_pixels=$2
shift 2
# shellcheck source=../../tools/lib/x-screens.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/x-screens.sh"
screens_watch_begin

fail() {
    echo "display-change: $*" >&2
    cat "$work/stderr" >&2 2>/dev/null || true
    exit 1
}
trap 'fail "line $LINENO failed (status $?)"' ERR

output=$(xrandr | awk '$2 == "connected" { print $1; exit }')
[ -n "$output" ] || fail "the X server names no output"

# Makes the desktop WIDTHxHEIGHT.
desktop() {
    local name=$1 width=${1%x*} height=${1#*x}
    if ! xrandr | grep -q "^ *$name "; then
        xrandr --newmode "$name" 60 "$width" $((width + 8)) $((width + 16)) $((width + 24)) \
            "$height" $((height + 2)) $((height + 4)) $((height + 6)) 2>/dev/null || true
        xrandr --addmode "$output" "$name"
    fi
    xrandr --output "$output" --mode "$name"
}

# The screens by their titles: the menu and the exercise have the same size
# and place. On X11 Qt adds the program's name to a window's title that is
# not that name already.
menu=Kelumo
exercise="اكتب العلامة العشرية لناتج الضرب — Kelumo"

# Waits until the program shows the screen alone, at that place.
expect() {
    wait_for_screen "$pid" "$1" "$2" >/dev/null || fail "$3"
}

click() {
    xdotool mousemove "$1" "$2" click 1
}

# The pixels of the one window the program shows, into FILE, with the
# pointer away from it: at the desktop's corner, which no centred screen
# reaches on 1280x1024.
pixels() {
    local id
    xdotool mousemove 0 0
    id=$(wait_for_screen "$pid" "$1" "$2") || fail "$3"
    "${runner[@]}" "$window_pixels" "$id" >"$4"
}

# Waits until the screen shows the pixels of FILE again.
same_pixels() {
    for _ in $(seq 100); do
        pixels "$1" "$2" "$3" "$work/now"
        cmp -s "$4" "$work/now" && return 0
        in_time || break
        sleep 0.1
    done
    fail "$3: not the pixels it had before the desktop shrank ($(head -n1 "$4") then $(head -n1 "$work/now"))"
}

runner=("$@")
"$@" "$kelumo" 2>"$work/stderr" &
pid=$!

expect "$menu" 800x600+240+212 "the menu on 1280x1024"
# What the menu shows at its design's size, once nothing moves any more.
pixels "$menu" 800x600+240+212 "the menu on 1280x1024" "$work/menu"
same_pixels "$menu" 800x600+240+212 "the menu on 1280x1024" "$work/menu"
# Into the decimal point exercise and home again: it is hidden from now on.
click $((240 + 400)) $((212 + 230))
expect "$exercise" 800x600+240+212 "the decimal point exercise on 1280x1024"
click $((240 + 80)) $((212 + 566))
expect "$menu" 800x600+240+212 "the menu again"

desktop 1024x768
expect "$menu" 800x600+112+84 "the menu on 1024x768"
desktop 640x480
expect "$menu" 640x480+0+0 "the menu on 640x480"
# Its entry, at the fitted scale of 0.8: the hidden exercise follows.
click $((400 * 8 / 10)) $((230 * 8 / 10))
expect "$exercise" 640x480+0+0 "the decimal point exercise shown again on 640x480"
desktop 1280x1024
expect "$exercise" 800x600+240+212 "the decimal point exercise grown back on 1280x1024"
# Home: the menu, hidden while the desktop grew, is as it was.
click $((240 + 80)) $((212 + 566))
same_pixels "$menu" 800x600+240+212 "the menu shown again on 1280x1024" "$work/menu"
# The menu shown while the desktop shrinks and grows.
desktop 640x480
expect "$menu" 640x480+0+0 "the menu shown on 640x480"
desktop 1024x768
expect "$menu" 800x600+112+84 "the menu grown to its design's size on 1024x768"
desktop 1280x1024
same_pixels "$menu" 800x600+240+212 "the menu grown back on 1280x1024" "$work/menu"

xdotool key Escape
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    in_time || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Esc did not end the program"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "display-change: the screens followed the desktop"
