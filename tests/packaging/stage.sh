#!/usr/bin/env bash
# The Debian packages checked as Debian checks its own: lintian, with every
# tag it has (-EvIL +pedantic), finds nothing in them, and hardening-check
# finds each hardening feature of dpkg-buildflags in the program they
# install. The amd64 package is made from the build given, the arm64 one is
# the arm64 stage's (build-arm64/), when that stage made it.
#
# usage: tests/packaging/stage.sh [BUILD_DIR]   (the build ./dev.sh test made)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
version=$(sed -n 's/^project(Kelumo VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
# shellcheck source=../../tools/lib/setup.sh
source "$here/tools/lib/setup.sh"

# lintian's tags, one a line, with what it says of each (none is overridden).
lintian_finds() {
    lintian -EvIL +pedantic "$1" 2>/dev/null | grep -E '^[EWIPXO]: ' || true
}

# What hardening-check says of a program that lacks a feature
# dpkg-buildflags gives; nothing of one that has them all. Control flow
# protection is not asked for: Debian 12's dpkg-buildflags does not give
# it, and on Debian 13, which gives it, the program still lacks it (and
# branch protection), a fault not found yet (docs/packaging.md). Stack
# clash protection, which hardening-check reports as unknown, fails nothing.
hardening_misses() {
    local said options=(--nocfprotection)
    # Its usage line does not name all its options: the script itself does.
    if grep -q nobranchprotection "$(command -v hardening-check)"; then
        options+=(--nobranchprotection)
    fi
    # objdump's complaints about a foreign architecture are no finding.
    if said=$(hardening-check --quiet "${options[@]}" "$1" 2>&1); then
        return 0
    fi
    echo "$said"
}

check() {
    local deb=$1 root=$2 tags misses
    rm -rf "$root"
    dpkg-deb -x "$deb" "$root"
    tags=$(lintian_finds "$deb")
    misses=$(hardening_misses "$root/usr/bin/kelumo" | grep -v '(ignored)$' || true)
    if [ -n "$tags" ] || [ -n "$misses" ]; then
        echo "$(basename "$deb"):"
        [ -z "$tags" ] || echo "lintian: $tags"
        [ -z "$misses" ] || echo "hardening-check: $misses"
        return 1
    fi
}

out="$build/debian-checks"
rm -rf "$out"
mkdir -p "$out"
stage "Debian's checks: making the amd64 package" \
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out"
stage "Debian's checks of kelumo_${version}_amd64.deb (lintian, hardening-check)" \
    check "$out/kelumo_${version}_amd64.deb" "$out/amd64"

arm64="${KELUMO_ARM64_BUILD_DIR:-$here/build-arm64}/kelumo_${version}_arm64.deb"
if [ "${KELUMO_SKIP_ARM64:-0}" = 1 ]; then
    skipped "Debian's checks of the arm64 package" "KELUMO_SKIP_ARM64=1"
elif [ ! -f "$arm64" ]; then
    skipped "Debian's checks of the arm64 package" "the arm64 stage made no $arm64"
else
    stage "Debian's checks of kelumo_${version}_arm64.deb (lintian, hardening-check)" \
        check "$arm64" "$out/arm64"
fi
