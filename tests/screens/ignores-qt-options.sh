#!/usr/bin/env bash
# Qt's own options on the command line must not take effect: with an unknown
# platform named there, a program that honoured them would stop at once and
# say why. Where a fatal error does not end the program (Windows shows a
# dialog and waits), a program still running proves nothing by itself, so
# the same platform is first named where Qt does honour it, to see that its
# complaint reaches the output here.
#
# usage: ignores-qt-options.sh SECONDS PLATFORM PROGRAM [RUNNER...]
#   PLATFORM  a platform the program carries and can start on here
#   RUNNER    if given, runs PROGRAM (Wine for a Windows build)
set -uo pipefail

seconds=$1 platform=$2 program=$3
shift 3
out=$(mktemp) && trap 'rm -f "$out"' EXIT
export QT_FORCE_STDERR_LOGGING=1

QT_QPA_PLATFORM=no-such-platform timeout "$seconds" "$@" "$program" >"$out" 2>&1
if ! grep -q 'no-such-platform' "$out"; then
    echo "an unknown platform in QT_QPA_PLATFORM left no message; the output was:"
    cat "$out"
    exit 1
fi

QT_QPA_PLATFORM=$platform timeout "$seconds" "$@" "$program" -platform no-such-platform -stylesheet /nonexistent \
    >"$out" 2>&1
status=$?
if [ "$status" -ne 124 ] || grep -q 'no-such-platform' "$out"; then
    echo "the program took Qt's options (exit status $status); its output:"
    cat "$out"
    exit 1
fi
