#!/usr/bin/env bash
# Kelumo on an X display: each way its visible window can go away from
# outside ends the program with status 0, as Esc does.
#
# usage: lost-window.sh KELUMO destroy-splash|destroy-menu|close-request|alt-f4 [RUNNER...]
# (the last two need a window manager; run through x-session.sh)
#   RUNNER    if given, runs KELUMO (an emulator for a cross build)
set -euo pipefail

kelumo=$1
how=$2
shift 2
# shellcheck source=../../tools/lib/x-screens.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/x-screens.sh"
screens_watch_begin

"$@" "$kelumo" 2>"$work/stderr" &
pid=$!

case "$how" in
    destroy-splash) size=418x458 ;;
    *) size=800x600 ;;
esac
window=$(wait_for_screen "$pid" Kelumo "$size") || { cat "$work/stderr" >&2; exit 1; }

# Waits until a window's property (the root's with -root) holds a word.
wait_for_property() {
    local property=$1 word=$2
    shift 2
    for _ in $(seq 100); do
        xprop "$@" "$property" 2>/dev/null | grep -qw -- "$word" && return 0
        in_time || break
        sleep 0.1
    done
    echo "lost-window: $property never held $word" >&2
    return 1
}

# Waits until the root window's property names the window: the window
# manager has taken it over, or made it the active one.
wait_for_root_property() {
    wait_for_property "$1" "$(printf '0x%x' "$window")" -root
}

case "$how" in
    destroy-splash | destroy-menu) xdotool windowclose "$window" ;;
    close-request)
        wait_for_root_property _NET_CLIENT_LIST
        wmctrl -i -c "$window"
        ;;
    alt-f4)
        wait_for_root_property _NET_CLIENT_LIST
        # The X server hands the keyboard map of the device that types to
        # everyone when another device starts typing: the fake keyboard's
        # first key makes openbox let go of its key bindings and take them
        # again, and a key it missed meanwhile reaches the program instead.
        # A harmless key goes first; a state openbox sets on request then
        # shows that it has dealt with everything sent before.
        xdotool key --clearmodifiers shift
        wmctrl -i -r "$window" -b add,above
        wait_for_property _NET_WM_STATE _NET_WM_STATE_ABOVE -id "$window" || exit 1
        xdotool windowactivate "$window"
        wait_for_root_property _NET_ACTIVE_WINDOW
        # The window manager closes the window that has the keyboard focus.
        focused=no
        for _ in $(seq 200); do
            [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && { focused=yes; break; }
            in_time || break
            sleep 0.1
        done
        if [ "$focused" != yes ]; then
            echo "lost-window: the window never had the keyboard focus" >&2
            exit 1
        fi
        xdotool key --clearmodifiers alt+F4
        ;;
    *) echo "lost-window: unknown case $how" >&2; exit 2 ;;
esac

# How fast it ends is the benchmarks' business; that it ends is this test's.
# The limit only keeps a program that never ends from hanging the test.
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    in_time || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "lost-window: Kelumo still runs 60 s after its window went, or at the test's deadline ($how)" >&2
    # What the X server holds then, to tell a lost request from a hang.
    echo "lost-window: focus $(xdotool getwindowfocus 2>&1), window $window:" \
        "$(xwininfo -id "$window" 2>&1 | grep -E 'Map State|rror' | tr -s ' ')" >&2
    xprop -root _NET_ACTIVE_WINDOW _NET_CLIENT_LIST >&2 || true
    cat "$work/stderr" >&2
    exit 1
fi
status=0
wait "$pid" || status=$?
pid=
cat "$work/stderr" >&2
if [ "$status" -ne 0 ]; then
    echo "lost-window: Kelumo ended with status $status ($how)" >&2
    exit 1
fi
echo "lost-window: $how ended Kelumo with status 0"
