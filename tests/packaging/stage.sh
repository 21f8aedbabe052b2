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

# The flags dpkg-buildflags gives the architecture ($1) here, which the
# program was built with (screens/platform/x11/Platform.cmake): the arm64
# stage makes its package only where it is of this release, Debian 12.
release_flags() {
    local kind
    for kind in CPPFLAGS CXXFLAGS LDFLAGS; do
        DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_HOST_ARCH=$1 dpkg-buildflags --get $kind
    done | paste -sd' ' -
}

# The objects a link command, run in the current folder with
# -z cet-report=warning added, leaves without x86 control flow protection
# (the IBT and SHSTK property), as the linker names them, one a line.
unprotected_inputs() {
    local said
    said=$(sh -c "$1 -Wl,-z,cet-report=warning" 2>&1) || { echo "$said" >&2; return 1; }
    echo "$said" | sed -n 's/^.*: \([^ ]*\): warning: missing IBT and SHSTK properties$/\1/p' |
        while read -r input; do realpath -m "$input"; done | sort -u
}

# What the link of BUILD_DIR's program, made again in FOLDER, leaves
# without control flow protection beyond what a one-line program's link
# with the same compiler and FLAGS (FOLDER/empty) does, one a line.
own_unprotected() {
    local build=$1 aside=$2 flags=$3 compiler link start own
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
    mkdir -p "$aside"
    echo 'int main() { return 0; }' >"$aside/empty.cpp"
    start=$(cd "$aside" && unprotected_inputs "$compiler $flags empty.cpp -o empty") || return 1
    # The program's link as the build ran it, with its output aside.
    link=$(ninja -C "$build" -t commands app/kelumo | tail -n 1 |
        sed -e 's/^: && //' -e 's/ && :$//' -e 's/ -Wl,--dependency-file=[^ ]*//' \
            -e "s| -o app/kelumo | |" -e "s|\$| -o $aside/kelumo|") || return 1
    own=$(cd "$build" && unprotected_inputs "$link") || return 1
    comm -23 <(echo "$own") <(echo "$start") | sed '/^$/d'
}

# What hardening-check says of the program (of ARCH, built in BUILD_DIR)
# that lacks a feature dpkg-buildflags gives there; nothing of one that has
# them all. Control flow protection (-fcf-protection, x86) and branch
# protection (-mbranch-protection, arm64) are asked where the flags give
# them. Where they give the first, every object of the program's own must
# have it; hardening-check asks it of the program only where a one-line
# program has it: the start files of Debian 12 and 13 (libc6-dev's Scrt1.o,
# crti.o, crtn.o) lack it, which leaves every program they link without it.
# Stack clash protection, which hardening-check reports as unknown, fails
# nothing.
hardening_misses() {
    local program=$1 arch=$2 build=${3:-} flags said empty options=()
    flags=" $(release_flags "$arch") "
    if [[ $flags == *" -fcf-protection "* ]]; then
        empty=$out/control-flow/empty
        if ! own_unprotected "$build" "$out/control-flow" "$flags" >"$out/control-flow.txt"; then
            echo "the program's link, made again to find what lacks control flow protection, failed"
            return 0
        fi
        if [ -s "$out/control-flow.txt" ]; then
            echo "objects of the program without control flow protection (IBT, SHSTK):"
            cat "$out/control-flow.txt"
            return 0
        fi
        readelf -n "$empty" | grep -q 'x86 feature: IBT, SHSTK' || options+=(--nocfprotection)
    else
        options+=(--nocfprotection)
    fi
    # Its usage line does not name all its options: the script itself does.
    if [[ $flags != *" -mbranch-protection="* ]] &&
        grep -q nobranchprotection "$(command -v hardening-check)"; then
        options+=(--nobranchprotection)
    fi
    # objdump's complaints about a foreign architecture are no finding.
    if said=$(hardening-check --quiet "${options[@]}" "$program" 2>&1); then
        return 0
    fi
    echo "$said"
}

check() {
    local deb=$1 root=$2 arch=$3 build=${4:-} tags misses
    rm -rf "$root"
    dpkg-deb -x "$deb" "$root"
    tags=$(lintian_finds "$deb")
    misses=$(hardening_misses "$root/usr/bin/kelumo" "$arch" "$build" | grep -v '(ignored)$' || true)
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
    check "$out/kelumo_${version}_amd64.deb" "$out/amd64" amd64 "$build"

arm64="${KELUMO_ARM64_BUILD_DIR:-$here/build-arm64}/kelumo_${version}_arm64.deb"
if [ "${KELUMO_SKIP_ARM64:-0}" = 1 ]; then
    skipped "Debian's checks of the arm64 package" "KELUMO_SKIP_ARM64=1"
elif [ ! -f "$arm64" ]; then
    skipped "Debian's checks of the arm64 package" "the arm64 stage made no $arm64"
else
    stage "Debian's checks of kelumo_${version}_arm64.deb (lintian, hardening-check)" \
        check "$arm64" "$out/arm64" arm64
fi
