#!/usr/bin/env bash
# Sets up a Debian 12 or 13 machine for Kelumo and builds it:
#   ./dev.sh run       what building and running needs, the program, then starts it
#   ./dev.sh test      everything the tests need, every test
#   ./dev.sh package   the Debian package, build/kelumo_<version>_<arch>.deb
#   ./dev.sh windows   the Windows setup file and zip, build-windows/release/
#   ./dev.sh arm64     the arm64 Debian package, build-arm64/kelumo_<version>_arm64.deb,
#                      and its tests under qemu-user, in a cached Debian 12 root
#   ./dev.sh web       the site for the browser, build-web/site/, served by
#                      nginx on 127.0.0.1 (port KELUMO_WEB_PORT, 8000 unless
#                      set; 0 takes a free one) until Ctrl+C; with --lan, to
#                      the machines of its networks too, for a class, with
#                      the address to give the pupils
# Works as root and, for a normal user, through sudo; a second run skips what
# is already there. Each stage prints one line; the package manager's and the
# build's output go to setup.log in the build folder. The Windows, arm64 and
# browser releases are made on Debian 12 only: elsewhere their commands say
# so in one line and fail. KELUMO_ARM64_COMPARE_WITH names an amd64 build of
# this tree with its tests (./dev.sh test's) whose screenshot tool draws the
# screens the arm64 ones are compared with; without it, one is built in the
# arm64 root.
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

# The static Qt a release links, built once per machine, as a stage of its
# own whose title says whether it is cached, or about how long its first
# build takes (MINUTES on one core, shared out over the cores, and 3 more).
qt_stage() {
    local script=$1 title=$2 work=$3 minutes=$4 how=cached
    if ! bash "$script" --cached; then
        how="built once per machine, about $((3 + minutes / jobs)) min"
    fi
    stage "$title ($how)" bash "$script" "$work"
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
        # The parts that did not run here, one a line, as the scripts say.
        export KELUMO_SKIPPED_LIST="$build/skipped.txt"
        mkdir -p "$build"
        : >"$KELUMO_SKIPPED_LIST"
        # The linters first: what they find is said in seconds, before the build.
        bash "$here/tests/lint/stage.sh" "$build"
        configure -DKELUMO_BUILD_TESTS=ON -DKELUMO_BUILD_BENCHMARKS=ON -DKELUMO_BUILD_PACKAGING=ON
        compile "Building Kelumo, its tests and benchmarks"
        main_suite
        # The stages beside their tests, in the order of their folders'
        # names: arm64, hardening, web, windows (the linters ran first).
        for extra in "$here"/tests/*/stage.sh; do
            [[ -e $extra && $extra != "$here/tests/lint/stage.sh" ]] || continue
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
        windows="${KELUMO_WINDOWS_BUILD_DIR:-$here/build-windows}"
        export KELUMO_SETUP_LOG="$windows/setup.log"
        # Measured: 16 min on 2 cores, 5.5 on 13 busy ones.
        qt_stage "$here/tools/windows/build-qt.sh" "Windows: static Qt 6.4 for x86_64-w64-mingw32" "$windows/qt" 26
        stage "Windows: cross-build, installer and zip" bash "$here/tools/windows/build.sh"
        ls "$windows"/release/Kelumo-*
        ;;
    arm64)
        # Everything in a root of its own: the machine's packages and dpkg
        # architectures stay as they are (tools/arm64/build.sh).
        release_made_here arm64 "the arm64 build"
        as_root bash "$here/tools/arm64/build.sh" ${KELUMO_ARM64_COMPARE_WITH:+"$KELUMO_ARM64_COMPARE_WITH"}
        ;;
    web)
        # The browser's site, into build-web/site/, then served on this machine.
        if [ $# -gt 2 ] || { [ $# -eq 2 ] && [ "$2" != --lan ]; }; then
            echo "usage: $0 web [--lan]" >&2
            exit 2
        fi
        release_made_here web "the browser build"
        install_lists "$here/tools/deps/base.txt" "$here/tools/deps/web.txt"
        web="${KELUMO_WEB_BUILD_DIR:-$here/build-web}"
        export KELUMO_SETUP_LOG="$web/setup.log"
        # Measured: 9 min on 2 cores, 6.5 on 8 busy ones.
        qt_stage "$here/tools/web/build-qt.sh" "Browser: static Qt 6.4 for WebAssembly" "$web/qt" 13
        stage "Browser: the site" bash "$here/tools/web/build.sh"
        # Debian's nginx, run as the user from a configuration of its own.
        exec /usr/bin/python3 "$here/tools/web/server.py" "$web/site" "${KELUMO_WEB_PORT:-8000}" "${@:2}"
        ;;
    *)
        echo "usage: $0 run|test|package|windows|arm64|web" >&2
        exit 2
        ;;
esac
