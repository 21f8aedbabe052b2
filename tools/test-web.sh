#!/usr/bin/env bash
# The browser build and its tests: installs what it needs from Debian
# (tools/deps/web.txt), builds the static Qt for WebAssembly once per machine,
# builds the site and the engine's tests for WebAssembly
# (tools/web/build.sh), runs the engine's tests under Node and the black box
# of the site in a headless Chromium (tools/web/blackbox.py). One line per
# stage; a failing stage prints the end of its log.
#
# The browser build is made on Debian 12, whose qt6-base source is that of
# its host Qt 6.4; elsewhere, or with KELUMO_SKIP_WEB=1, this says so in one
# line and passes.
#
# usage: tools/test-web.sh [NORMAL_BUILD_DIR]   (the argument is not used)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${KELUMO_WEB_BUILD_DIR:-$here/build-web}

# shellcheck source=lib/setup.sh
. "$here/tools/lib/setup.sh"

release_tests "the browser build and its tests" KELUMO_SKIP_WEB web || exit 0

install_lists "$here/tools/deps/web.txt"

engine_tests() {
    ctest --test-dir "$out/drill-tests" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)"
}

if "$here/tools/web/build-qt.sh" --cached; then
    qt_title="cached"
else
    # Measured: 9 min on 2 cores, 6.5 on 8 busy ones.
    qt_title="built once per machine, about $((3 + 13 / $(nproc 2>/dev/null || echo 2))) min"
fi
stage "Browser: static Qt 6.4 for WebAssembly ($qt_title)" "$here/tools/web/build-qt.sh" "$out/qt"
stage "Browser: the site and the engine's tests for WebAssembly" \
    env KELUMO_WEB_BUILD_DIR="$out" KELUMO_WEB_TESTS=ON "$here/tools/web/build.sh"
stage "Browser: the engine's tests under Node (32-bit size_t)" engine_tests
stage "Browser: black box of the site in headless Chromium" \
    /usr/bin/python3 "$here/tools/web/blackbox.py" "$out/site" "$out/pictures"
