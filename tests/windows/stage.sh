#!/usr/bin/env bash
# The Windows build and its tests: first the README's command, ./dev.sh
# windows, as a newcomer runs it (what it needs from Debian, the static Qt
# once per machine, the program, its setup and zip); then the tests and the
# floor program in the same build (tools/windows/build.sh --tests), and the
# whole test suite under Wine, with the black box of that setup program
# (tests/windows/blackbox.sh) among its tests. One line per stage; a
# failing stage prints the end of its log.
#
# The Windows build is made on Debian 12, whose qt6-base source is that of
# its host Qt 6.4; elsewhere, or with KELUMO_SKIP_WINDOWS=1, this says so in
# one line and passes.
#
# usage: tests/windows/stage.sh [NORMAL_BUILD_DIR]   (the argument is not used)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${KELUMO_WINDOWS_BUILD_DIR:-$here/build-windows}

# shellcheck source=../../tools/lib/setup.sh
. "$here/tools/lib/setup.sh"

release_tests "the Windows build and its tests" KELUMO_SKIP_WINDOWS windows || exit 0

# The tests' Wine prefix is made afresh on each run. The first program that
# starts one of Wine's services (the program on its own platform starts
# them all) hands it its output, and CTest would wait for the service to end:
# they are started before the suite, with no output, and kept running.
run_suite() {
    export WINEPREFIX="$out/wine-tests" QT_QPA_FONTDIR="$out/fonts"
    rm -rf "$WINEPREFIX" "$WINEPREFIX.lock" "$QT_QPA_FONTDIR"
    mkdir -p "$QT_QPA_FONTDIR"
    cp /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf \
        "$QT_QPA_FONTDIR/"
    "$here/tools/windows/wine-prefix.sh" "$WINEPREFIX"
    /usr/lib/wine/wineserver -p 2>/dev/null || true  # already running: kept
    # The stage runs this in a subshell of its own: the server goes with it.
    trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
    QT_QPA_PLATFORM=windows timeout 5 "$here/tools/windows/wine.sh" "$out/kelumo/kelumo.exe" \
        </dev/null >/dev/null 2>&1 || true
    ctest --test-dir "$out/kelumo" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" --timeout 1200
}

"$here/dev.sh" windows
export KELUMO_SETUP_LOG="$out/setup.log"
stage "Windows: the tests and the floor program, in the same build" \
    env KELUMO_WINDOWS_BUILD_DIR="$out" "$here/tools/windows/build.sh" --tests
stage "Windows: test suite and black box of the setup program under Wine" run_suite
