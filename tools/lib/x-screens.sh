# shellcheck shell=bash
# Kelumo's screens as another client of the X display sees them, for the
# scripts that start the program and watch it from outside (tests/x11/,
# tools/arm64/installed-shots.sh); sourced. Needs xdotool and xwininfo.
#
#   screens_watch_begin    makes $work, a folder of the script's own, and sets
#                          the script's EXIT trap: the program of $pid, if it
#                          still runs, is ended and the folder removed
#   shown_screens PID      the windows the program PID shows, one a line:
#                          "ID WIDTHxHEIGHT+X+Y TITLE", the place on the display
#   wait_for_screen PID TITLE [GEOMETRY]
#                          waits until the program shows one window, titled
#                          TITLE, of GEOMETRY when given (WIDTHxHEIGHT, or
#                          WIDTHxHEIGHT+X+Y), and prints its id; when the
#                          program ends first, or after KELUMO_SCREEN_WAIT
#                          seconds (30), says what it showed and fails
#   in_time                whether the test's deadline is still ahead: a
#                          test's waits give up once it has passed
#
# A test run by tests/x11/x-session.sh under CTest has a deadline,
# KELUMO_TEST_DEADLINE (milliseconds since the epoch) a little before
# CTest's limit: every wait ends by then, so that a test that fails says
# what it waited for instead of being ended without a word.
#
# A screen is told by its title, as the window system shows it: the
# splash's and the menu's is "Kelumo", each exercise's its own followed by
# " — Kelumo", which Qt adds. While one screen takes another's place, both
# may be shown for a moment: the wait is for the new one alone.

in_time() {
    [ -z "${KELUMO_TEST_DEADLINE:-}" ] || [ "$(date +%s%3N)" -lt "$KELUMO_TEST_DEADLINE" ]
}

screens_watch_begin() {
    work=$(mktemp -d)
    pid=
    trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
}

shown_screens() {
    local pid=$1 id place
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
        # A window found may be gone when asked about (the splash gives its
        # window back once the menu is shown): it is left out.
        place=$({ xwininfo -id "$id" 2>/dev/null || true; } | awk '
            /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
            /Width:/ { w = $2 } /Height:/ { h = $2 }
            END { if (w > 1) printf "%dx%d+%d+%d\n", w, h, x, y }')
        [ -n "$place" ] && echo "$id $place $(xdotool getwindowname "$id" 2>/dev/null || true)"
    done
    return 0
}

wait_for_screen() {
    local pid=$1 title=$2 want=${3:-} wait=${KELUMO_SCREEN_WAIT:-30} seen id place name
    for _ in $(seq "$((wait * 10))"); do
        seen=$(shown_screens "$pid")
        if [ -n "$seen" ] && [ "$(wc -l <<<"$seen")" -eq 1 ]; then
            read -r id place name <<<"$seen"
            if [ "$name" = "$title" ] && { [ -z "$want" ] || [ "$place" = "$want" ] || [[ $place == "$want"+* ]]; }; then
                echo "$id"
                return 0
            fi
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "Kelumo ended before it showed \"$title\"${want:+ at $want} alone" >&2
            return 1
        fi
        in_time || break
        sleep 0.1
    done
    echo "Kelumo did not show \"$title\"${want:+ at $want} alone in $wait s or by the test's deadline; it showed: ${seen:-nothing}" >&2
    return 1
}
