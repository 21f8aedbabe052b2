#!/usr/bin/env bash
# Builds the static Qt for WebAssembly that Kelumo links, from Debian's own
# qt6-base source of the host's Qt version with Debian's emscripten,
# together with GoogleTest for the engine's tests, and prints the installed
# prefix. The prefix holds emsdk/, the folder Qt's CMake reads emscripten's
# place and version from (EMSDK), naming Debian's emcc.
#
# The prefix is kept in the user's cache folder, keyed by the Qt version and
# a hash of this script and the shared steps (tools/lib/qt-build.sh), so a
# machine builds it once:
#   ~/.cache/kelumo/qt-web/<version>-<hash>/
# A run that finds it finishes at once; a new build replaces those of
# earlier versions of these scripts. The source and the build go to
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

# Qt Widgets, Gui and Core, one thread, and nothing Kelumo does not use,
# built for size. OpenGL stays on: the browser's windows are drawn with WebGL.
# shellcheck source=../lib/qt-build.sh
. "$here/../lib/qt-build.sh"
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
    -DFEATURE_imageformat_bmp=OFF
    -DFEATURE_imageformat_ppm=OFF
    -DFEATURE_imageformat_xbm=OFF
    -DFEATURE_sha3_fast=OFF
    -DFEATURE_gestures=OFF
    -DFEATURE_scroller=OFF
    -DFEATURE_completer=OFF
    -DFEATURE_texthtmlparser=OFF
    -DFEATURE_cssparser=OFF
)

qt_build_begin qt-web "${1:-}" "$root/build-web/qt" "$0" "$here"/qt-patches/*.patch

# Mends of Qt's own faults that the program meets in the browser:
#   double-tap.patch   a tap on the spot of the last press, however long
#                      after, was taken for a double click
#   held-key.patch     the repeats of a held key came as new presses
#   press-beside-windows.patch
#                      a press on the page beside the screens activated the
#                      screen last pressed, hidden since: keys went nowhere
for mend in "$here"/qt-patches/*.patch; do
    run patch -p1 -d "$qt_source_dir" -i "$mend"
done

# The program brings its own faces: Qt's three for the browser stay out of
# it, a megabyte it would download for nothing.
sed -i -e '/^qt_internal_add_resource(QWasmIntegrationPlugin "wasmfonts"/,/^)/d' \
    "$qt_source_dir/src/plugins/platforms/wasm/CMakeLists.txt"

# Its faces are TrueType: FreeType's drivers and hinters for the other kinds
# of font, and its SVG and distance-field renderers, stay out of it too.
sed -i -E '/ (t1|cff|t1cid|pfr|t42|winfnt|pcf|bdf)_driver_class|(psaux|pshinter)_module_class|ft_(sdf|bitmap_sdf|svg)_renderer_class/d' \
    "$qt_source_dir/src/3rdparty/freetype/include/freetype/config/ftmodule.h"

# What Qt's CMake takes for an emscripten SDK: a folder whose .emscripten
# names where emcc and the CMake toolchain file are, here Debian's.
emsdk="$qt_staging/emsdk"
mkdir -p "$emsdk/upstream/emscripten"
ln -s /usr/bin/emcc "$emsdk/upstream/emscripten/emcc"
ln -s /usr/bin/em++ "$emsdk/upstream/emscripten/em++"
ln -s /usr/share/emscripten/cmake "$emsdk/upstream/emscripten/cmake"
echo "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'" >"$emsdk/.emscripten"
export EMSDK="$emsdk"

qt_build_qt "$toolchain" "${qt_options[@]}"
# GoogleTest from Debian's source of it, for the same target, one thread.
qt_build_gtest "$toolchain" -Dgtest_disable_pthreads=ON
qt_build_end
