#!/usr/bin/env bash
# Kelumo for 64-bit ARM Linux, built and tested on an amd64 Debian 12 machine
# without touching its own packages or dpkg architectures: everything happens
# in a Debian 12 root that takes arm64 packages beside its own (made once per
# package list, in ~/.cache/kelumo/arm64-root/), seen through a throwaway
# overlay so that it stays as it was made.
#   1. cross-builds Kelumo and its tests (tools/arm64/aarch64-linux-gnu.cmake)
#      into build-arm64/cross and makes build-arm64/kelumo_<version>_arm64.deb
#   2. runs the whole suite there under qemu-user, offscreen (the soak tests
#      answer KELUMO_SOAK_QUESTIONS questions each, 600 unless set: the
#      fewest they take; the paste soak pastes KELUMO_SOAK_PASTES answers,
#      3 unless set, also its fewest; the X11 tests once, without a window
#      manager: their runs under one, x11.managed.*, try the same code with
#      openbox, which the machine's own suite does)
#   3. draws every screen with the arm64 screenshot tool under qemu and with
#      an amd64 build of it, each on the project's X server starter
#      (tools/screenshots.sh, tools/lib/xvfb.sh: Xvfb -noreset), and
#      compares the pictures to the pixel:
#      the machine's own build when its folder is given (./dev.sh test's),
#      else one made in the root
#   4. installs the package with apt in a fresh arm64-enabled Debian 12 root
#      and takes pictures of its splash and menu under qemu, into
#      build-arm64/installed/
# One line per stage; the output goes to build-arm64/setup.log. Needs root
# (debootstrap, chroot, mount).
#
# usage: tools/arm64/build.sh [AMD64_BUILD_DIR]
#   AMD64_BUILD_DIR   a Debian 12 build of this tree with its tests, whose
#                     screenshot tool draws the pictures to compare with
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${KELUMO_ARM64_BUILD_DIR:-$here/build-arm64}
mkdir -p "$out"
out=$(cd "$out" && pwd)
export KELUMO_SETUP_LOG="$out/setup.log"
: >"$KELUMO_SETUP_LOG"
# shellcheck source=../lib/setup.sh
source "$here/tools/lib/setup.sh"
# shellcheck source=../lib/debian-root.sh
source "$here/tools/lib/debian-root.sh"

[ "$(id -u)" -eq 0 ] || { echo "$0 needs root (debootstrap, chroot, mount)" >&2; exit 1; }
case "$out" in
    "$here"/*) inside_out=/src/kelumo/${out#"$here"/} ;;
    *) echo "$0: the build folder ($out) must lie in the source tree ($here)" >&2; exit 2 ;;
esac
release=bookworm
jobs=$(nproc 2>/dev/null || echo 2)
version=$(sed -n 's/^project(Kelumo VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
install_lists "$here/tools/deps/trial-root.txt"

list="$here/tools/arm64/packages.txt"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelumo/arm64-root"
cross="$cache/$release-$(sha256sum "$list" | cut -c1-12)"
mkdir -p "$cache/archives/partial"

work=$(mktemp -d /tmp/kelumo-arm64.XXXXXX)
cleanup() {
    local status=$?
    root_unmount
    # Never remove anything a mount still shows through; a run that leaves a
    # mount behind fails, saying which.
    if grep -qF " $work/" /proc/self/mounts; then
        echo "arm64: still mounted after the run: $(awk -v w="$work/" 'index($2, w) == 1 { print $2 }' /proc/self/mounts \
            | head -n 3 | paste -sd' ' -)" >&2
        [ "$status" -ne 0 ] || status=1
    else
        rm -rf "$work"
    fi
    exit "$status"
}
trap cleanup EXIT INT TERM

# The cross root, once per package list; the downloads are kept for the next
# list and for the installation root. Run as a stage, in a subshell of its
# own: what it mounts is recorded there, and taken down as it ends, however
# it ends.
make_cross_root() {
    local new="$cross.new"
    trap root_unmount EXIT
    rm -rf "$new" || return
    cp -a "$base/." "$new/" || return
    rm -f "$new/.complete" || return
    cp /etc/resolv.conf "$new/etc/resolv.conf" || return
    root_mount "$new" || return
    root_bind "$cache/archives" "$new/var/cache/apt/archives" || return
    root_run "$new" dpkg --add-architecture arm64 || return
    root_run "$new" apt-get update || return
    # shellcheck disable=SC2046
    root_run "$new" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends $(list_packages "$list") || return
    root_unmount || return
    touch "$new/.complete" || return
    rm -rf "$cross" || return
    mv "$new" "$cross" || return
}

# A writable view of a cached root, in $overlay_root; what is written there
# goes to $work.
overlay() {
    local lower=$1 name=$2
    overlay_root="$work/$name/root"
    mkdir -p "$work/$name/upper" "$work/$name/work" "$overlay_root"
    mount -t overlay overlay \
        -o "lowerdir=$lower,upperdir=$work/$name/upper,workdir=$work/$name/work" "$overlay_root"
    root_mounted+=("$overlay_root")
    root_mount "$overlay_root"
}

debian_base "$release"
base=$debian_base
exec 9>"$cross.lock"
flock 9
if [ ! -f "$cross/.complete" ]; then
    stage "arm64: making the cross root, $(list_packages "$list" | wc -l) packages and what they need (once, into $cross)" \
        make_cross_root
fi
flock -u 9
flock -s 9

overlay "$cross" cross
root=$overlay_root
root_bind "$here" "$root/src/kelumo"
root_passed=(KELUMO_SOAK_QUESTIONS KELUMO_SOAK_PASTES)
export KELUMO_SOAK_QUESTIONS=${KELUMO_SOAK_QUESTIONS:-600} KELUMO_SOAK_PASTES=${KELUMO_SOAK_PASTES:-3}
in_root() { root_run "$root" sh -c 'cd /src/kelumo && mkdir -p -m 700 /tmp/runtime && XDG_RUNTIME_DIR=/tmp/runtime exec "$@"' sh "$@"; }

# shellcheck disable=SC2016 # expanded by the inner sh, from its arguments
stage "arm64: cross-building Kelumo and its tests" in_root sh -c '
    cmake -S . -B "$1/cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE=tools/arm64/aarch64-linux-gnu.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELUMO_BUILD_TESTS=ON -DKELUMO_BUILD_BENCHMARKS=OFF \
        -DKELUMO_BUILD_PACKAGING=ON &&
    cmake --build "$1/cross" --parallel "$2"' sh "$inside_out" "$jobs"

deb="$out/kelumo_${version}_arm64.deb"
rm -f "$deb"
stage "arm64: making $(basename "$deb")" in_root cpack -G DEB --config "$inside_out/cross/CPackConfig.cmake" -B "$inside_out"
[ -f "$deb" ] || { echo "arm64: no $deb; made: $(ls "$out")" >&2; exit 1; }

# The suite: one line when it passes; the failures and the summary when not.
suite() {
    local start status=0 log="$out/cross/ctest.log"
    start=$(date +%s)
    printf 'arm64: the test suite under qemu-user (%s soak questions, %s pastes, no window manager) ... ' \
        "$KELUMO_SOAK_QUESTIONS" "$KELUMO_SOAK_PASTES"
    in_root env QT_QPA_PLATFORM=offscreen ctest --test-dir "$inside_out/cross" --output-on-failure \
        --exclude-regex '^x11\.managed\.' --parallel "$jobs" >"$log" 2>&1 </dev/null || status=$?
    if [ "$status" -eq 0 ]; then
        echo "$(grep -E '^[0-9]+% tests passed' "$log") in $(($(date +%s) - start)) s"
        return 0
    fi
    echo "failed after $(($(date +%s) - start)) s:"
    grep -Ev '^ *([0-9]+/[0-9]+ Test +#[0-9]+: .* Passed |Start +[0-9]+: )|^(Test project |Internal ctest )' "$log"
    echo "The whole log: $log"
    exit "$status"
}
suite

amd64_build=${1:-}
if [ -n "$amd64_build" ] && [ -x "$amd64_build/tools/screenshots/kelumo-screenshots" ]; then
    amd64_shots() {
        KELUMO_SHOT_FORMAT=ppm KELUMO_BUILD_DIR="$amd64_build" "$here/tools/screenshots.sh" "$out/screens/amd64"
    }
    compared="the machine's build's"
else
    # shellcheck disable=SC2016 # expanded by the inner sh, from its arguments
    stage "arm64: an amd64 build of the screenshot tool to compare with" in_root sh -c '
        cmake -S . -B "$1/host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELUMO_BUILD_TESTS=ON \
            -DKELUMO_BUILD_BENCHMARKS=OFF -DKELUMO_BUILD_PACKAGING=OFF &&
        cmake --build "$1/host" --parallel "$2" --target kelumo-screenshots' sh "$inside_out" "$jobs"
    amd64_shots() {
        in_root env KELUMO_SHOT_FORMAT=ppm KELUMO_BUILD_DIR="$inside_out/host" \
            tools/screenshots.sh "$inside_out/screens/amd64"
    }
    compared="an amd64 build's"
fi

compare_screens() {
    local shot count=0 arm64_shots
    rm -rf "$out/screens" || return
    amd64_shots || return
    in_root env KELUMO_SHOT_FORMAT=ppm KELUMO_BUILD_DIR="$inside_out/cross" KELUMO_EMULATOR=qemu-aarch64-static \
        tools/screenshots.sh "$inside_out/screens/arm64" || return
    for shot in "$out/screens/amd64"/*.ppm; do
        cmp "$shot" "$out/screens/arm64/$(basename "$shot")" || return
        count=$((count + 1))
    done
    arm64_shots=("$out/screens/arm64"/*)
    [ "$count" -gt 0 ] && [ ${#arm64_shots[@]} -eq "$count" ] || return
    echo "$count screens the same to the pixel"
}
stage "arm64: every screen drawn under qemu, compared with $compared" compare_screens
root_unmount

# A fresh Debian 12 root that takes arm64 packages: apt brings what the
# package's Depends name, and nothing of the cross root is there. Run as a
# stage, in a subshell of its own, it takes down what it mounted as it ends.
install_package() {
    local fresh
    trap root_unmount EXIT
    overlay "$base" installed || return
    fresh=$overlay_root
    cp /etc/resolv.conf "$fresh/etc/resolv.conf" || return
    root_bind "$cache/archives" "$fresh/var/cache/apt/archives" || return
    root_bind "$out" "$fresh/out" || return
    root_bind "$here/tools/arm64" "$fresh/src/arm64" || return
    root_bind "$here/tools/lib" "$fresh/src/lib" || return
    rm -rf "$out/installed" || return
    mkdir -p "$out/installed" || return
    root_run "$fresh" dpkg --add-architecture arm64 || return
    root_run "$fresh" apt-get update || return
    root_run "$fresh" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        qemu-user-static xvfb x11-utils xdotool imagemagick || return
    root_run "$fresh" env DEBIAN_FRONTEND=noninteractive bash /src/arm64/mark-foreign.sh "/out/$(basename "$deb")" || return
    root_run "$fresh" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "/out/$(basename "$deb")" || return
    # shellcheck disable=SC2016 # dpkg-query's fields, not the shell's
    root_run "$fresh" dpkg-query -W -f='${Package} ${Architecture} ${Version}\n' kelumo || return
    root_run "$fresh" sh -c 'mkdir -p -m 700 /tmp/runtime && XDG_RUNTIME_DIR=/tmp/runtime \
        bash /src/arm64/installed-shots.sh /out/installed' \
        || { cat "$out/installed/kelumo.log" 2>/dev/null; return 1; }
}
stage "arm64: installing $(basename "$deb") with apt in a fresh arm64-enabled root, its splash and menu under qemu" \
    install_package
ls "$deb"
