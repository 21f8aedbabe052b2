#!/usr/bin/env bash
# Kelumo started where it finds no window system to open: one line on
# standard error that names what it needs and the display it tried, nothing
# on standard output, status 1. On a Wayland session with an X display and
# no Wayland display of its own it runs on X11 without a word about Wayland
# (that case needs an X server: run it through x-session.sh).
#
# usage: no-desktop.sh KELUMO no-display|unreachable-display|no-platform|wayland-session [RUNNER...]
#   RUNNER    if given, runs KELUMO (an emulator for a cross build)
set -euo pipefail

kelumo=$1
how=$2
shift 2
runner=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
        status=0
        timeout 4 env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland "${runner[@]}" "$kelumo" \
            >"$work/stdout" 2>"$work/stderr" || status=$?
        cat "$work/stderr" >&2
        if [ "$status" -ne 124 ]; then
            echo "no-desktop: on a Wayland session Kelumo ended with status $status instead of running" >&2
            exit 1
        fi
        if grep -qi wayland "$work/stderr"; then
            echo "no-desktop: Kelumo spoke of Wayland on an X display" >&2
            exit 1
        fi
        echo "no-desktop: $how ran on X11 in silence"
        exit 0
        ;;
    *) echo "no-desktop: unknown case $how" >&2; exit 2 ;;
esac

cat "$work/stderr" >&2
fail() { echo "no-desktop ($how): $*" >&2; exit 1; }
[ "$status" -eq 1 ] || fail "status $status, not 1"
[ ! -s "$work/stdout" ] || fail "something on standard output"
[ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "not exactly one line on standard error"
grep -q 'graphical desktop (X11, or Wayland with XWayland)' "$work/stderr" || fail "the line does not say what is needed"
grep -qF "$display" "$work/stderr" || fail "the line does not name the display ($display)"
echo "no-desktop: $how gave one line and status 1"
