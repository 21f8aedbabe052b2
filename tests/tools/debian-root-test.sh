#!/usr/bin/env bash
# The minimal Debian root of tools/lib/debian-root.sh, made with a
# debootstrap that stands in for Debian's: a root whose debootstrap failed
# is never taken for a whole one and the script stops there; a whole one is
# made once, also by scripts that ask for it side by side, and found again.
#
# usage: debian-root-test.sh
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "debian-root-test: $*" >&2; failures=$((failures + 1)); }

# The stand-in: makes part of the root, then fails, or makes it whole once
# another script of the try has asked meanwhile and waits for the lock (a
# flock of the try's; 5 s at most: a script that never waits makes its own
# root, which the count of calls shows). Each call is counted.
mkdir -p "$work/bin"
cat >"$work/bin/debootstrap" <<'STANDIN'
#!/bin/sh
echo call >>"$DEBOOTSTRAP_CALLS"
target=$4
mkdir -p "$target/etc"
[ "$DEBOOTSTRAP_DOES" = fail ] && { echo "E: Couldn't download packages" >&2; exit 1; }
another_waits() {
    for pid in $(pgrep -x flock); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "DEBOOTSTRAP_CALLS=$DEBOOTSTRAP_CALLS" && return 0
    done
    return 1
}
i=0
while ! another_waits && [ "$i" -lt 100 ]; do
    sleep 0.05
    i=$((i + 1))
done
echo "Debian" >"$target/etc/issue"
STANDIN
chmod +x "$work/bin/debootstrap"

# A script of the project's kind that asks for the root twice.
cat >"$work/script.sh" <<SCRIPT
set -euo pipefail
. "$here/tools/lib/setup.sh"
. "$here/tools/lib/debian-root.sh"
debian_base bookworm
debian_base bookworm
echo "root: \$debian_base"
SCRIPT

# Runs the script COPIES times side by side, in a fresh cache.
try() {
    local does=$1 copies=$2 i
    rm -rf "$work/cache" "$work/run"
    mkdir -p "$work/run"
    : >"$work/calls"
    for i in $(seq "$copies"); do
        PATH="$work/bin:$PATH" XDG_CACHE_HOME="$work/cache" KELUMO_SETUP_LOG="$work/run/setup-$i.log" \
            DEBOOTSTRAP_DOES=$does DEBOOTSTRAP_CALLS="$work/calls" \
            bash "$work/script.sh" >"$work/run/out-$i" 2>&1 &
    done
    statuses=()
    for i in $(seq "$copies"); do
        status=0
        wait -n || status=$?
        statuses+=("$status")
    done
    calls=$(wc -l <"$work/calls")
    bases=$(find "$work/cache/kelumo/debootstrap" -mindepth 1 -maxdepth 1 -type d -name 'bookworm-*')
}

try fail 1
[ "${statuses[0]}" -ne 0 ] || fail "a failed debootstrap passed: $(cat "$work/run/out-1")"
grep -q 'failed after' "$work/run/out-1" || fail "the stage did not say it failed: $(cat "$work/run/out-1")"
! grep -q '^root:' "$work/run/out-1" || fail "the script went on after the failed debootstrap"
[ -z "$(find "$work/cache" -name .complete)" ] || fail "a root whose debootstrap failed is marked complete"
[ "$calls" -eq 1 ] || fail "a failed debootstrap ran $calls times"

# Side by side; each script asks twice.
try ok 2
for i in 1 2; do
    [ "${statuses[i - 1]}" -eq 0 ] || fail "a script asking side by side failed: $(cat "$work/run/out-$i")"
    grep -qx "root: $bases" "$work/run/out-$i" || fail "a script named another root than $bases: $(cat "$work/run/out-$i")"
done
if [ "$(wc -l <<<"$bases")" -ne 1 ] || [ ! -f "$bases/.complete" ] || [ ! -f "$bases/etc/issue" ]; then
    fail "not one whole root: $bases"
fi
[ "$calls" -eq 1 ] || fail "four asks side by side ran debootstrap $calls times"

[ "$failures" -eq 0 ] && echo "debian-root-test: every case held"
exit "$((failures > 0))"
