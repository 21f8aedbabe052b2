#!/usr/bin/env bash
# Runs a command on an X server of its own (tools/lib/xvfb.sh; its screen
# KELUMO_X_SCREEN, 1280x1024x24 unless set), if asked under a window manager
# (openbox), and always takes them down again. The command's status is the
# session's. Given CTest's limit for the test (KELUMO_TEST_SECONDS), it
# hands the command a deadline for its waits within it.
#
# usage: x-session.sh [--window-manager] COMMAND [ARG...]
set -euo pipefail
# shellcheck source=tools/lib/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/xvfb.sh"

# The deadline of the command's waits (KELUMO_TEST_DEADLINE, milliseconds
# since the epoch): CTest's limit for the test (KELUMO_TEST_SECONDS) from
# now, less a few seconds to take everything down and say what failed.
if [ -n "${KELUMO_TEST_SECONDS:-}" ]; then
    KELUMO_TEST_DEADLINE=$(($(date +%s%3N) + (KELUMO_TEST_SECONDS - 10) * 1000))
    export KELUMO_TEST_DEADLINE
fi

window_manager=no
if [ "${1:-}" = --window-manager ]; then
    window_manager=yes
    shift
fi

work=$(mktemp -d)
server=
manager=
command=
# shellcheck disable=SC2317 # run by the EXIT trap, which ShellCheck 0.9 misses before a last exit
cleanup() {
    if [ -n "$command" ]; then kill "$command" 2>/dev/null || true; fi
    if [ -n "$manager" ]; then kill "$manager" 2>/dev/null || true; fi
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

xvfb_start "$work" "${KELUMO_X_SCREEN:-1280x1024x24}" || exit 1
server=$xvfb_pid

if [ "$window_manager" = yes ]; then
    # Named to the command (KELUMO_WINDOW_MANAGER_PID), which may hold it up.
    for _ in 1 2 3; do
        XDG_CONFIG_HOME="$work" openbox --sm-disable >"$work/manager.log" 2>&1 &
        manager=$!
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
            kill -0 "$manager" 2>/dev/null || break
            sleep 0.1
        done
        kill "$manager" 2>/dev/null || true
        manager=
    done
    if [ -z "$manager" ]; then
        echo "x-session: the window manager did not start" >&2
        cat "$work/manager.log" >&2
        exit 1
    fi
    export KELUMO_WINDOW_MANAGER_PID=$manager
fi

export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY
# In the background, so that a timeout's signal takes everything down at once.
"$@" &
command=$!
status=0
wait "$command" || status=$?
command=
exit "$status"
