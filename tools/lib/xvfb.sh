# shellcheck shell=bash
# A private X server for the tests, the benchmarks and the pictures; sourced.
#
#   xvfb_start WORK_DIR [SCREEN]   starts Xvfb on a display number it picks
#                                  free (SCREEN as -screen 0 takes it,
#                                  1280x1024x24 unless given), exports
#                                  DISPLAY, sets xvfb_pid, and returns once a
#                                  client can connect; otherwise says why,
#                                  with the server's log, and returns 1
#
# The server runs with -noreset: without it, it resets when its last client
# leaves (the probe here, or a program that ended), and a program that
# connects meanwhile is told the display cannot be opened. Its log is
# WORK_DIR/xvfb.log. KELUMO_XVFB_WAIT sets how long it may take to answer
# (30 s).

xvfb_start() {
    local work=$1 screen=${2:-1280x1024x24} wait=${KELUMO_XVFB_WAIT:-30} number tries
    rm -f "$work/xvfb.display"
    Xvfb -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp 3>"$work/xvfb.display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    tries=$((wait * 10))
    # The server writes its number once it takes connections.
    while [ ! -s "$work/xvfb.display" ]; do
        kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_give_up "$work" "the X server ended before it took connections"; return 1; }
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { xvfb_give_up "$work" "the X server named no display in $wait s"; return 1; }
        sleep 0.1
    done
    number=$(head -n1 "$work/xvfb.display")
    export DISPLAY=":$number"
    # Asked all the same, as a busy machine may be slow to answer.
    until xdpyinfo >/dev/null 2>&1; do
        tries=$((tries - 1))
        if [ "$tries" -le 0 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            xvfb_give_up "$work" "the X server on $DISPLAY never answered in $wait s"
            return 1
        fi
        sleep 0.1
    done
}

# Says why the server is of no use, with its log, and ends it.
xvfb_give_up() {
    echo "xvfb: $2:" >&2
    cat "$1/xvfb.log" >&2
    kill "$xvfb_pid" 2>/dev/null || true
}
