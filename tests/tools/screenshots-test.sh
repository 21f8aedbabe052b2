#!/usr/bin/env bash
# The screenshot tool fails when it cannot write its pictures, and writes
# every one of them when it can; offscreen, as the main suite runs.
#
# usage: screenshots-test.sh KELUMO_SCREENSHOTS
set -euo pipefail

tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
failures=0
fail() { echo "screenshots-test: $*" >&2; failures=$((failures + 1)); }

# A folder that cannot be made, even by root: its parent is a file.
: >"$work/a-file"

# case | folder | format | status | what standard error holds, and pictures written
while IFS='|' read -r name folder format want said pictures; do
    status=0
    "$tool" "$folder" "$format" >"$work/out" 2>"$work/err" || status=$?
    written=$(find "$folder" -type f 2>/dev/null | wc -l || true)
    if [ "$status" -ne "$want" ]; then fail "$name: status $status, not $want: $(cat "$work/err")"; fi
    if [ -n "$said" ] && ! grep -q "$said" "$work/err"; then fail "$name: standard error lacks \"$said\": $(cat "$work/err")"; fi
    if [ "$written" -ne "$pictures" ]; then fail "$name: $written pictures, not $pictures"; fi
done <<CASES
a folder that cannot be made|$work/a-file/pictures|png|1|could not make the folder $work/a-file/pictures|0
a format Qt cannot write|$work/unknown-format|no-such-format|1|could not write $work/unknown-format/true-or-false-wrong.no-such-format|0
every screen|$work/pictures|ppm|0||11
CASES

[ "$failures" -eq 0 ] && echo "screenshots-test: every case held"
exit "$((failures > 0))"
