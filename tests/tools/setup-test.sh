#!/usr/bin/env bash
# The set-up library's steps fail when a command inside them fails, a
# command in a function they call included, leave nothing of a step behind
# in the script that called them, and make their logs where none is yet.
#
# usage: setup-test.sh
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "setup-test: $*" >&2; failures=$((failures + 1)); }

# A script of the project's kind: errexit on, the library sourced, one step.
# Its set-up log is $setup_log, and run's log $run_log.
setup_log="$work/setup.log"
run_log="$work/run.log"
script() {
    cat >"$work/script.sh" <<SCRIPT
set -euo pipefail
export KELUMO_SETUP_LOG="$setup_log" KELUMO_SKIPPED_LIST="$work/skipped.txt"
. "$here/tools/lib/setup.sh"
log="$run_log"
. "$here/tools/lib/run-logged.sh"
copy() {
    cp "$work/no-such-file" "$work/copy"
    echo "went on after the failed copy"
}
$1
echo "the script went on"
SCRIPT
    status=0
    bash "$work/script.sh" >"$work/out" 2>&1 || status=$?
}

script 'stage "Copying" copy'
[ "$status" -ne 0 ] || fail "a stage whose function failed in its middle passed"
grep -q '^Copying \.\.\. failed' "$work/out" || fail "the stage did not say it failed: $(cat "$work/out")"
! grep -q 'went on' "$work/out" "$work/setup.log" || fail "the step or the script went on after the failure"

script 'run copy'
[ "$status" -ne 0 ] || fail "run passed a function that failed in its middle"
grep -q 'failed (status 1): copy' "$work/out" || fail "run did not name what failed: $(cat "$work/out")"
! grep -q 'went on' "$work/out" "$work/run.log" || fail "the step or the script went on after the failure"

script 'stage "Passing" true'
[ "$status" -eq 0 ] || fail "a stage that passed failed the script: $(cat "$work/out")"
grep -q '^Passing \.\.\. done in [0-9]* s$' "$work/out" || fail "a passing stage said: $(cat "$work/out")"

# A trap a step sets for itself ends with the step.
script 'quiet() { trap "echo the step trap ran" RETURN; }
stage "Trapping" quiet
trap -p RETURN | grep -q . && echo "the step trap stayed set"
true'
! grep -q 'stayed set\|the step trap ran' "$work/out" || fail "the step's trap outlived it: $(cat "$work/out")"

# Each step makes its log, and the log's folder, where they are not yet:
# the first stage of a build folder that does not exist yet, named after
# the library was sourced (as ./dev.sh web names build-web/setup.log).
new="$work/not-made-yet"
while IFS='|' read -r step log holds; do
    rm -rf "$new"
    setup_log="$new/setup.log" run_log="$new/run.log" script "$step"
    [ "$status" -eq 0 ] || fail "$step with its log in a folder not made yet failed: $(cat "$work/out")"
    [ -f "$log" ] || fail "$step made no $log"
    [ -z "$holds" ] || grep -q "$holds" "$log" 2>/dev/null || fail "$step: its log lacks $holds"
done <<STEPS
KELUMO_SETUP_LOG="$new/build-web/setup.log"; stage "Passing" true|$new/build-web/setup.log|^== Passing
run true|$new/run.log|
run_logged "$new/suite/ctest.log" true|$new/suite/ctest.log|
STEPS

: >"$work/skipped.txt"
script 'skipped "the fuzzing" "KELUMO_FUZZ_SECONDS=0"'
grep -q '^Skipped the fuzzing: KELUMO_FUZZ_SECONDS=0$' "$work/out" || fail "skipped said: $(cat "$work/out")"
[ "$(cat "$work/skipped.txt")" = "the fuzzing" ] || fail "the skipped part was not noted"

[ "$failures" -eq 0 ] && echo "setup-test: every case held"
exit "$((failures > 0))"
