#!/usr/bin/env bash
# What Kelumo says at start-up on a working X display (run it through
# x-session.sh):
#   broken-plugin   the library of Qt's X11 platform plugin does not load:
#                   Kelumo's own line first, then Qt's reason (that the
#                   plugin was found but could not be loaded, and Qt's fatal
#                   message), status 1, nothing on standard output
#   debug-plugins   the same with QT_DEBUG_PLUGINS=1: every message Qt gave,
#                   among them why the library did not load
#   good-start      a warning Qt gives while it opens the display (a scale
#                   rounding policy it does not know) reaches standard
#                   error, and the splash is shown
#
# usage: start-up.sh KELUMO broken-plugin|debug-plugins|good-start [RUNNER...]
#   RUNNER    if given, runs KELUMO (an emulator for a cross build)
set -euo pipefail

kelumo=$1
how=$2
shift 2
runner=("$@")
# shellcheck source=../../tools/lib/x-screens.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/x-screens.sh"
screens_watch_begin
fail() { cat "$work/stderr" >&2; echo "start-up ($how): $*" >&2; exit 1; }

# The X11 platform plugin links this library; a copy that is no library
# makes the plugin fail to load while Qt still finds it.
broken_library() {
    mkdir -p "$work/broken"
    echo "not a library" >"$work/broken/libQt6XcbQpa.so.6"
    echo "$work/broken"
}

case "$how" in
    broken-plugin | debug-plugins)
        debug=()
        [ "$how" = debug-plugins ] && debug=(QT_DEBUG_PLUGINS=1)
        status=0
        timeout 10 env LD_LIBRARY_PATH="$(broken_library)" "${debug[@]}" "${runner[@]}" "$kelumo" \
            >"$work/stdout" 2>"$work/stderr" || status=$?
        [ "$status" -eq 1 ] || fail "status $status, not 1"
        [ ! -s "$work/stdout" ] || fail "something on standard output"
        head -n1 "$work/stderr" | grep -q '^Kelumo needs a graphical desktop (X11, or Wayland with XWayland)' \
            || fail "the first line is not Kelumo's"
        head -n1 "$work/stderr" | grep -qF "\"$DISPLAY\"" || fail "the first line does not name the display"
        grep -q 'Could not load the Qt platform plugin "xcb" .*even though it was found' "$work/stderr" \
            || fail "Qt's reason is missing"
        grep -q 'no Qt platform plugin could be initialized' "$work/stderr" || fail "Qt's fatal message is missing"
        if [ "$how" = debug-plugins ]; then
            grep -q 'libQt6XcbQpa.so.6' "$work/stderr" || fail "why the library did not load is missing"
            [ "$(wc -l <"$work/stderr")" -gt 20 ] || fail "not every message of Qt's was given"
        fi
        echo "start-up: $how gave Kelumo's line and Qt's reason"
        ;;
    good-start)
        QT_SCALE_FACTOR_ROUNDING_POLICY=NoSuchPolicy "${runner[@]}" "$kelumo" >"$work/stdout" 2>"$work/stderr" &
        pid=$!
        wait_for_screen "$pid" Kelumo >/dev/null || fail "no window"
        grep -q 'Unknown scale factor rounding policy: NoSuchPolicy' "$work/stderr" \
            || fail "Qt's warning did not reach standard error"
        echo "start-up: Qt's warning of a good start reached standard error"
        ;;
    *) echo "start-up: unknown case $how" >&2; exit 2 ;;
esac
