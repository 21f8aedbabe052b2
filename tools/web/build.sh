#!/usr/bin/env bash
# Builds Kelumo for the browser (WebAssembly) into one folder of static
# files that any web server can serve:
#   OUT/site/index.html   the page: loads, shows the progress, runs the program
#   OUT/site/kelumo.js, kelumo.wasm, kelumo.svg
# OUT is build-web/ beside the sources unless KELUMO_WEB_BUILD_DIR says
# otherwise. The static Qt it links is built once per machine
# (tools/web/build-qt.sh). With KELUMO_WEB_FLOOR=ON the floor program of the
# start-up figures is built too (OUT/floor-site, for tools/web/figures.py).
#
# usage: tools/web/build.sh [--tests]
#   --tests   the engine's tests for WebAssembly alone (OUT/drill-tests, run
#             under Node by ctest), beside the site: for tools/test-web.sh,
#             after ./dev.sh web made the site
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${KELUMO_WEB_BUILD_DIR:-$root/build-web}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
floor=${KELUMO_WEB_FLOOR:-OFF}
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
mkdir -p "$out"
log="$out/build.log"

# emscripten's JavaScript tools need Debian's Node modules (node-acorn),
# which a Node from elsewhere does not look for.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

qt=$("$here/build-qt.sh" "$out/qt")
export EMSDK="$qt/emsdk"

: >"$log"
# shellcheck source=../lib/run-logged.sh
. "$here/../lib/run-logged.sh"
# shellcheck source=../lib/qt-prefix.sh
. "$here/../lib/qt-prefix.sh"
forget_other_qt "$out/drill-tests" "$qt"
forget_other_qt "$out/kelumo" "$qt"

if [ "${1:-}" = --tests ]; then
    run cmake -S "$here/drill-tests" -B "$out/drill-tests" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_FIND_ROOT_PATH="$qt" \
        -DCMAKE_PREFIX_PATH="$qt"
    run cmake --build "$out/drill-tests" --parallel "$jobs"
    echo "$out/drill-tests"
    exit 0
fi

run "$qt/bin/qt-cmake" -S "$root" -B "$out/kelumo" -G Ninja \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DKELUMO_BUILD_TESTS=OFF \
    -DKELUMO_BUILD_BENCHMARKS=OFF \
    -DKELUMO_BUILD_PACKAGING=OFF \
    -DKELUMO_BUILD_FLOOR="$floor"
run cmake --build "$out/kelumo" --parallel "$jobs"

# The page and what it loads. The page is told the program's size, which
# a server that compresses it on the way does not say.
site() {
    local program=$1 from=$2 to=$3
    rm -rf "$to" && mkdir -p "$to"
    cp "$from/$program.js" "$from/$program.wasm" "$to/"
    cp "$root/packaging/icons/kelumo.svg" "$to/"
    sed -e "s/@PROGRAM@/$program/g" -e "s/@WASM_BYTES@/$(stat -c %s "$from/$program.wasm")/g" \
        "$root/packaging/web/index.html" >"$to/index.html"
}
site kelumo "$out/kelumo/app" "$out/site"

if [ "$floor" = ON ]; then
    site kelumo_floor "$out/kelumo/bench/floor" "$out/floor-site"
fi
echo "$out/site"
