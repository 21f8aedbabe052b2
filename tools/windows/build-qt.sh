#!/usr/bin/env bash
# Builds the static Qt for 64-bit Windows that Kelumo links, from Debian's
# own qt6-base source of the host's Qt version, together with GoogleTest for
# the cross-built tests, and prints the installed prefix.
#
# The prefix is kept in the user's cache folder, keyed by the Qt version and
# a hash of this script, the toolchain file and the shared steps
# (tools/lib/qt-build.sh), so a machine builds it once:
#   ~/.cache/kelumo/qt-windows/<version>-<hash>/
# A run that finds it finishes at once; a new build replaces those of
# earlier versions of these scripts. The source and the build go to
# WORK_DIR (default: build-windows/qt beside the sources); the log of the
# build is WORK_DIR/build-qt.log.
#
# usage: tools/windows/build-qt.sh [WORK_DIR]
#        tools/windows/build-qt.sh --cached   succeeds when the prefix is there
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
toolchain="$here/mingw-w64-x86_64.cmake"

# Qt Widgets, Gui, Core and Test, and nothing Kelumo does not use (the
# shared list; the tablet events also need a header Debian's source leaves
# out). Direct2D stays on, the DirectWrite font database links against it;
# the second platform plugin that draws with Direct2D 1.1 is not built, nor
# the Windows Vista style (the program draws in Fusion and the classic
# Windows style).
# shellcheck source=../lib/qt-build.sh
. "$here/../lib/qt-build.sh"
qt_options=(
    "${qt_unused_features[@]}"
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_static_runtime=ON
    -DFEATURE_opengl=OFF
    -DINPUT_opengl=no
    -DFEATURE_vulkan=OFF
    -DFEATURE_direct2d1_1=OFF
    -DFEATURE_style_windowsvista=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_libb2=OFF
)

qt_build_begin qt-windows "${1:-}" "$root/build-windows/qt" "$0" "$toolchain"
qt_build_qt "$toolchain" "${qt_options[@]}"
# GoogleTest from Debian's source of it, for the same target.
qt_build_gtest "$toolchain" -DCMAKE_CXX_FLAGS="-static-libgcc -static-libstdc++" -Dgtest_disable_pthreads=OFF
qt_build_end
