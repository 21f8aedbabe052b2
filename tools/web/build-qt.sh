#!/usr/bin/env bash
# Builds the static Qt for WebAssembly that Kelumo links, from Debian's own
# qt6-base source of the host's Qt version with Debian's emscripten,
# together with GoogleTest for the engine's tests, and prints the installed
# prefix. The prefix holds emsdk/, the folder Qt's CMake reads emscripten's
# place and version from (EMSDK), naming Debian's emcc.
#
# The prefix is kept in the user's cache folder, keyed by the Qt version and
# a hash of this script, so a machine builds it once:
#   ~/.cache/kelumo/qt-web/<version>-<hash>/
# A run that finds it finishes at once; a new build replaces those of
# earlier versions of this script. The source and the build go to
# WORK_DIR (default: build-web/qt beside the sources); the log of the build
# is WORK_DIR/build-qt.log.
#
# usage: tools/web/build-qt.sh [WORK_DIR]
#        tools/web/build-qt.sh --cached   succeeds when the prefix is there
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
host_cmake=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")")

# Qt Widgets, Gui and Core, one thread, and nothing Kelumo does not use,
# built for size. OpenGL stays on: the browser's windows are drawn with WebGL.
# shellcheck source=../lib/qt-features.sh
. "$here/../lib/qt-features.sh"
qt_options=(
    "${qt_unused_features[@]}"
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_optimize_size=ON
    -DFEATURE_thread=OFF
    -DFEATURE_opengl=ON
    -DFEATURE_testlib=OFF
    -DFEATURE_ico=OFF
)

key=$(cat "$0" "$here/../lib/qt-source.sh" "$here/../lib/qt-features.sh" | sha256sum | cut -c1-12)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelumo/qt-web"
prefix="$cache/$upstream-$key"
if [ "${1:-}" = --cached ]; then
    [ -e "$prefix/.complete" ]
    exit
fi
if [ -e "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work=$(mkdir -p "${1:-$root/build-web/qt}" && cd "${1:-$root/build-web/qt}" && pwd)
log="$work/build-qt.log"

: >"$log"
# shellcheck source=../lib/run-logged.sh
. "$here/../lib/run-logged.sh"
# shellcheck source=../lib/qt-source.sh
. "$here/../lib/qt-source.sh"
source_dir=$(qt_source "$work" "$version")

# The program brings its own faces: Qt's three for the browser stay out of
# it, a megabyte it would download for nothing.
sed -i -e '/^qt_internal_add_resource(QWasmIntegrationPlugin "wasmfonts"/,/^)/d' \
    "$source_dir/src/plugins/platforms/wasm/CMakeLists.txt"

staging="$prefix.partial"
rm -rf "$staging" "$work/qt-build" "$work/gtest-build"
mkdir -p "$cache" "$staging"

# What Qt's CMake takes for an emscripten SDK: a folder whose .emscripten
# names where emcc and the CMake toolchain file are, here Debian's.
emsdk="$staging/emsdk"
mkdir -p "$emsdk/upstream/emscripten"
ln -s /usr/bin/emcc "$emsdk/upstream/emscripten/emcc"
ln -s /usr/bin/em++ "$emsdk/upstream/emscripten/em++"
ln -s /usr/share/emscripten/cmake "$emsdk/upstream/emscripten/cmake"
echo "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'" >"$emsdk/.emscripten"
export EMSDK="$emsdk"

run cmake -S "$source_dir" -B "$work/qt-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$staging" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
    "${qt_options[@]}"
run cmake --build "$work/qt-build" --parallel "$jobs"
run cmake --install "$work/qt-build"

# GoogleTest from Debian's source of it, for the same target, one thread.
run cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$staging" \
    -DCMAKE_BUILD_TYPE=Release \
    -Dgtest_disable_pthreads=ON
run cmake --build "$work/gtest-build" --parallel "$jobs"
run cmake --install "$work/gtest-build"

touch "$staging/.complete"
rm -rf "$prefix"
mv "$staging" "$prefix"
# Builds made by earlier versions of this script are not used again.
for old in "$cache"/*; do
    [ "$old" = "$prefix" ] || [ ! -e "$old/.complete" ] || rm -rf "$old"
done
echo "$prefix"
