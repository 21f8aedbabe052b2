# shellcheck shell=bash
# The session of a script that tries the program from outside under Wine,
# sourced once it has set $work (its folder of screenshots) and $name (its
# name in its messages): a fresh Wine prefix in WORK/prefix, a private X
# server, and their end with the script, the prefix's hundreds of megabytes
# included; the program's window (x-window.sh); `die` and `wait_until` for
# the script's steps. The script starts the program itself and keeps its
# process in $program_pid, which the end kills if it still runs.
: "${work:?the folder of the screenshots}" "${name:?the name of the script}"
wine_session_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# shellcheck disable=SC2034  # the program is started by the sourcing script
wine=${KELUMO_WINE:-/usr/lib/wine/wine64}
wineserver=/usr/lib/wine/wineserver

rm -rf "$WINEPREFIX" "$WINEPREFIX.lock" "$work"/*.png
"$wine_session_here/../../tools/windows/wine-prefix.sh" "$WINEPREFIX"

# shellcheck source=tools/lib/xvfb.sh
source "$wine_session_here/../../tools/lib/xvfb.sh"
xvfb_start "$work" || exit 1
xvfb=$xvfb_pid
program_pid=
wine_session_end() {
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    "$wineserver" -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap wine_session_end EXIT
# shellcheck source=tests/windows/x-window.sh
source "$wine_session_here/x-window.sh"

die() {
    echo "$name: $*; screenshots in $work" >&2
    exit 1
}

# Polls COMMAND every 0.1 s until it succeeds, for at most SECONDS; then
# the run fails, naming WHAT it waited for and the window's title.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    die "waited $seconds s for $what (the window: \"$(window_title || true)\")"
}
