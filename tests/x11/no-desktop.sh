#!/usr/bin/env bash
# Kelumo started where it finds no window system to open: a first line on
# standard error that names what it needs and the display it tried, then
# Qt's reason; nothing on standard output, status 1. On a Wayland session with an X display and
# no Wayland display of its own it shows its window on X11 without a word
# about Wayland (that case needs an X server: run it through x-session.sh).
#
# usage: no-desktop.sh KELUMO no-display|unreachable-display|no-platform|wayland-session [RUNNER...]
#   RUNNER    if given, runs KELUMO (an emulator for a cross build)
set -euo pipefail

kelumo=$1
how=$2
shift 2
runner=("$@")
# shellcheck source=../../tools/lib/x-screens.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/x-screens.sh"
screens_watch_begin

# A display number with no server behind it.
free_display() {
    local n
    for n in $(seq 4000 4100); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            echo ":$n"
            return
        fi
    done
    echo "no-desktop: no free display number" >&2
    exit 1
}

run() {
    status=0
    timeout 10 env -u WAYLAND_DISPLAY "$@" "${runner[@]}" "$kelumo" >"$work/stdout" 2>"$work/stderr" || status=$?
}

case "$how" in
    no-display) display="DISPLAY is not set"; run -u DISPLAY -u QT_QPA_PLATFORM ;;
    unreachable-display) display=$(free_display); run -u QT_QPA_PLATFORM DISPLAY="$display" ;;
    no-platform) display=$(free_display); run QT_QPA_PLATFORM=no-such-platform DISPLAY="$display" ;;
    wayland-session)
        # Running is not enough: a program that only waited would pass. It
        # must show its splash on the X display.
        env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland "${runner[@]}" "$kelumo" \
            >"$work/stdout" 2>"$work/stderr" &
        pid=$!
        shown=no
        if wait_for_screen "$pid" Kelumo >/dev/null; then shown=yes; fi
        running=no
        kill -0 "$pid" 2>/dev/null && running=yes
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        cat "$work/stderr" >&2
        if [ "$shown" != yes ]; then
            echo "no-desktop: on a Wayland session Kelumo showed no window on the X display (running: $running)" >&2
            exit 1
        fi
        if grep -qi wayland "$work/stderr"; then
            echo "no-desktop: Kelumo spoke of Wayland on an X display" >&2
            exit 1
        fi
        echo "no-desktop: $how showed its window on X11 in silence"
        exit 0
        ;;
    *) echo "no-desktop: unknown case $how" >&2; exit 2 ;;
esac

cat "$work/stderr" >&2
fail() { echo "no-desktop ($how): $*" >&2; exit 1; }
[ "$status" -eq 1 ] || fail "status $status, not 1"
[ ! -s "$work/stdout" ] || fail "something on standard output"
head -n1 "$work/stderr" | grep -q '^Kelumo needs a graphical desktop (X11, or Wayland with XWayland)' \
    || fail "the first line does not say what is needed"
head -n1 "$work/stderr" | grep -qF "$display" || fail "the first line does not name the display ($display)"
grep -q 'no Qt platform plugin could be initialized' "$work/stderr" || fail "Qt's reason does not follow"
echo "no-desktop: $how gave Kelumo's line, Qt's reason and status 1"
