#!/usr/bin/env bash
# Builds the static Qt for 64-bit Windows that Kelumo links, from Debian's
# own qt6-base source of the host's Qt version, together with GoogleTest for
# the cross-built tests, and prints the installed prefix.
#
# The prefix is kept in the user's cache folder, keyed by the Qt version and
# a hash of this script and the toolchain file, so a machine builds it once:
#   ~/.cache/kelumo/qt-windows/<version>-<hash>/
# A run that finds it finishes at once; a new build replaces those of
# earlier versions of this script. The source and the build go to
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

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
host_cmake=$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")
host_cmake=$(dirname "$host_cmake")

# Qt Widgets, Gui, Core and Test, and nothing Kelumo does not use (the
# shared list; the tablet events also need a header Debian's source leaves
# out). Direct2D stays on, the DirectWrite font database links against it;
# the second platform plugin that draws with Direct2D 1.1 is not built, nor
# the Windows Vista style (the program draws in Fusion and the classic
# Windows style).
# shellcheck source=../lib/qt-features.sh
. "$here/../lib/qt-features.sh"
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

key=$(cat "$0" "$toolchain" "$here/../lib/qt-source.sh" "$here/../lib/qt-features.sh" | sha256sum | cut -c1-12)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelumo/qt-windows"
prefix="$cache/$upstream-$key"
if [ "${1:-}" = --cached ]; then
    [ -e "$prefix/.complete" ]
    exit
fi
if [ -e "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work=$(mkdir -p "${1:-$root/build-windows/qt}" && cd "${1:-$root/build-windows/qt}" && pwd)
log="$work/build-qt.log"

: >"$log"
# shellcheck source=../lib/run-logged.sh
. "$here/../lib/run-logged.sh"

# shellcheck source=../lib/qt-source.sh
. "$here/../lib/qt-source.sh"
source_dir=$(qt_source "$work" "$version")

staging="$prefix.partial"
rm -rf "$staging" "$work/qt-build" "$work/gtest-build"
mkdir -p "$cache"

run cmake -S "$source_dir" -B "$work/qt-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$staging" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
    "${qt_options[@]}"
run cmake --build "$work/qt-build" --parallel "$jobs"
run cmake --install "$work/qt-build"

# GoogleTest from Debian's source of it, for the same target.
run cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$staging" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-static-libgcc -static-libstdc++" \
    -Dgtest_disable_pthreads=OFF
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
