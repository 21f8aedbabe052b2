#!/usr/bin/env bash
# Sets up a Debian 12 machine for Kelumo, builds it, and then starts it
# (`./dev.sh run`) or runs every test (`./dev.sh test`); `./dev.sh windows`
# makes the Windows installer and zip. Works as root and,
# for a normal user, through sudo; a second run skips what is already there.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="${KELUMO_BUILD_DIR:-$here/build}"
jobs=$(nproc 2>/dev/null || echo 2)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local wanted missing=()
    wanted=$(grep -hv '^\s*\(#\|$\)' "$here"/tools/deps/*.txt | sort -u)
    for package in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing from Debian: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build() {
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$build" --parallel "$jobs"
}

case "${1:-}" in
    run)
        install_missing
        build
        exec "$build/app/kelumo"
        ;;
    test)
        install_missing
        build -DKELUMO_BUILD_TESTS=ON -DKELUMO_BUILD_BENCHMARKS=ON
        QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$jobs" \
            | tee "$build/ctest.log"
        for extra in "$here"/tools/test-*.sh; do
            [ -e "$extra" ] || continue
            echo "== $(basename "$extra")"
            bash "$extra" "$build"
        done
        echo "== every test passed; the main suite:"
        grep -E '^[0-9]+% tests passed' "$build/ctest.log"
        ;;
    windows)
        # The Windows installer and zip, into build-windows/release/.
        install_missing
        exec "$here/tools/windows/build.sh"
        ;;
    *)
        echo "usage: $0 run|test|windows" >&2
        exit 2
        ;;
esac
