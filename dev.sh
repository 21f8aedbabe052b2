#!/usr/bin/env bash
# Sets up a Debian 12 or 13 machine for Kelumo and builds it:
#   ./dev.sh run       what building and running needs, the program, then starts it
#   ./dev.sh test      everything the tests need, every test
#   ./dev.sh package   the Debian package, build/kelumo_<version>_<arch>.deb
#   ./dev.sh windows   the Windows setup file and zip, build-windows/release/
#   ./dev.sh arm64     the arm64 Debian package, build-arm64/kelumo_<version>_arm64.deb,
#                      and its tests under qemu-user, in a cached Debian 12 root
#   ./dev.sh web       the site for the browser, build-web/site/, served on
#                      127.0.0.1 until Ctrl+C
# Works as root and, for a normal user, through sudo; a second run skips what
# is already there. Each stage prints one line; the package manager's and the
# build's output go to setup.log in the build folder. The Windows, arm64 and
# browser releases are made on Debian 12 only: elsewhere their commands say
# so in one line and fail.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="${KELUMO_BUILD_DIR:-$here/build}"
export KELUMO_BUILD_DIR="$build"
jobs=$(nproc 2>/dev/null || echo 2)
# shellcheck source=tools/lib/setup.sh
source "$here/tools/lib/setup.sh"

configure() {
    stage "Configuring in $build" \
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

compile() {
    stage "$1" cmake --build "$build" --parallel "$jobs" "${@:2}"
}

# A release that this system does not make: one line, and the command fails.
release_made_here() {
    local why
    if ! why=$(made_here "$1"); then
        echo "./dev.sh $1: $2 is not made on this system: $why." >&2
        exit 1
    fi
}

# The main suite: one line when it passes; the failures and the summary when not.
main_suite() {
    local start
    start=$(date +%s)
    printf 'Main suite (ctest) ... '
    # Qt wants a private runtime folder and says so when there is none.
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        export XDG_RUNTIME_DIR="$build/runtime"
        mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    fi
    : >"$build/ctest.log"
    run_logged "$build/ctest.log" env QT_QPA_PLATFORM=offscreen \
        ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
    if [ "$logged_status" -eq 0 ]; then
        echo "$(grep -E '^[0-9]+% tests passed' "$build/ctest.log") in $(($(date +%s) - start)) s"
        return 0
    fi
    echo "failed after $(($(date +%s) - start)) s:"
    grep -Ev '^ *([0-9]+/[0-9]+ Test +#[0-9]+: .* Passed |Start +[0-9]+: )|^(Test project |Internal ctest )' "$build/ctest.log"
    echo "The whole log: $build/ctest.log"
    exit "$logged_status"
}

case "${1:-}" in
    run)
        install_lists "$here/tools/deps/base.txt"
        configure -DKELUMO_BUILD_TESTS=OFF -DKELUMO_BUILD_BENCHMARKS=OFF -DKELUMO_BUILD_PACKAGING=OFF
        compile "Building Kelumo" --target kelumo
        if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
            echo "Kelumo is built ($build/app/kelumo), but it needs a desktop session to start in" >&2
            echo "(neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
            exit 1
        fi
        echo "Starting Kelumo"
        exec "$build/app/kelumo"
        ;;
    test)
        mapfile -t lists < <(test_lists)
        install_lists "${lists[@]}"
        configure -DKELUMO_BUILD_TESTS=ON -DKELUMO_BUILD_BENCHMARKS=ON -DKELUMO_BUILD_PACKAGING=ON
        compile "Building Kelumo, its tests and benchmarks"
        main_suite
        # The parts that did not run here, one a line, as the scripts say.
        export KELUMO_SKIPPED_LIST="$build/skipped.txt"
        : >"$KELUMO_SKIPPED_LIST"
        for extra in "$here"/tools/test-*.sh; do
            [ -e "$extra" ] || continue
            bash "$extra" "$build"
        done
        suite=$(grep -E '^[0-9]+% tests passed' "$build/ctest.log")
        if [ -s "$KELUMO_SKIPPED_LIST" ]; then
            echo "Every test that ran passed, but not every part ran: skipped $(paste -sd';' "$KELUMO_SKIPPED_LIST" | sed 's/;/; /g'); the main suite: $suite"
        else
            echo "Every test passed; the main suite: $suite"
        fi
        ;;
    package)
        install_lists "$here/tools/deps/base.txt" "$here/tools/deps/packaging.txt"
        configure -DKELUMO_BUILD_TESTS=OFF -DKELUMO_BUILD_BENCHMARKS=OFF -DKELUMO_BUILD_PACKAGING=ON
        compile "Building Kelumo and its desktop files"
        stage "Making the Debian package" \
            cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"
        ls "$build"/kelumo_*.deb
        ;;
    windows)
        # The Windows setup file and zip, into build-windows/release/.
        release_made_here windows "the Windows build"
        install_lists "$here/tools/deps/base.txt" "$here/tools/deps/windows.txt"
        exec bash "$here/tools/windows/build.sh"
        ;;
    arm64)
        # Everything in a root of its own: the machine's packages and dpkg
        # architectures stay as they are (tools/arm64/build.sh).
        release_made_here arm64 "the arm64 build"
        as_root bash "$here/tools/arm64/build.sh"
        ;;
    web)
        # The browser's site, into build-web/site/, then served on this machine.
        release_made_here web "the browser build"
        install_lists "$here/tools/deps/base.txt" "$here/tools/deps/web.txt"
        export KELUMO_SETUP_LOG="$here/build-web/setup.log"
        mkdir -p "$here/build-web"
        stage "Building Kelumo for the browser (the first time its Qt too)" bash "$here/tools/web/build.sh"
        exec /usr/bin/python3 "$here/tools/web/serve.py" "$here/build-web/site" "${KELUMO_WEB_PORT:-8000}"
        ;;
    *)
        echo "usage: $0 run|test|package|windows|arm64|web" >&2
        exit 2
        ;;
esac
