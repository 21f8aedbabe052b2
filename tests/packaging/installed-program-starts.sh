#!/usr/bin/env bash
# The menu entry's command starts the installed program, which keeps running
# until the pupil closes it.
#
# usage: installed-program-starts.sh PREFIX [RUNNER...]
#   RUNNER    if given, runs the program (an emulator for a cross build)
set -euo pipefail
prefix=$1
shift

fail() { echo "FAIL: $*" >&2; exit 1; }

exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/kelumo.desktop")
status=0
timeout 3 env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$@" "$prefix/bin/$exec_line" || status=$?
[ "$status" -eq 124 ] || fail "'$exec_line' ended by itself with status $status"
echo "'$exec_line' was still running after 3 s"
