#!/usr/bin/env bash
# Builds Kelumo for the browser (WebAssembly) into one folder of static
# files that any web server can serve, OUT/site/ (tools/web/site.py says
# what each file is): the page, the program's files named by their content,
# the splash's pictures, which the program itself draws for the page
# (tools/web/splash.py, in headless Chromium), the icons and manifest that
# install it as an app, and a service worker that keeps it for loads without
# the network; beside it, OUT/kelumo.nginx.conf, the lines of nginx's
# server { } block that serve it (tools/web/kelumo.nginx.conf). OUT is build-web/ beside the sources unless
# KELUMO_WEB_BUILD_DIR says otherwise. The static Qt it links is built once
# per machine (tools/web/build-qt.sh).
#
# usage: tools/web/build.sh [--tests]
#   --tests   the engine's tests for WebAssembly alone (OUT/drill-tests, run
#             under Node by ctest), beside the site: for tests/web/stage.sh,
#             after ./dev.sh web made the site
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${KELUMO_WEB_BUILD_DIR:-$root/build-web}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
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
    run cmake -S "$root/tests/web/drill-tests" -B "$out/drill-tests" -G Ninja \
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
    -DKELUMO_BUILD_PACKAGING=OFF
run cmake --build "$out/kelumo" --parallel "$jobs"

# The site, first without the splash's pictures, in which the program draws
# them; they are taken again only for a program that changed.
made=$out/kelumo/app
program=$(cat "$made/kelumo.js" "$made/kelumo.wasm" | sha256sum | cut -c1-16)
pictures=$out/splash/$program
if [ ! -f "$pictures/done" ]; then
    rm -rf "$out/splash"
    run /usr/bin/python3 "$here/site.py" "$made/kelumo.js" "$made/kelumo.wasm" "$out/bare-site"
    run /usr/bin/python3 "$here/splash.py" "$out/bare-site" "$pictures"
    touch "$pictures/done"
fi
# Made again only from changed inputs: brotli's best level takes a while.
inputs=$(cat "$made/kelumo.js" "$made/kelumo.wasm" "$pictures"/*.png "$here/site.py" "$root/packaging/web/"* \
    "$root/packaging/icons/kelumo.svg" | sha256sum | cut -c1-16)
if [ "$(cat "$out/site.inputs" 2>/dev/null)" != "$inputs" ] || [ ! -f "$out/site/index.html" ]; then
    rm -f "$out/site.inputs"
    run /usr/bin/python3 "$here/site.py" "$made/kelumo.js" "$made/kelumo.wasm" "$out/site" --pictures "$pictures"
    echo "$inputs" >"$out/site.inputs"
fi
# nginx's lines for a server { } block that serves this folder.
/usr/bin/python3 "$here/server.py" --lines "$out/site" >"$out/kelumo.nginx.conf"
echo "$out/site"
