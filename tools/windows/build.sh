#!/usr/bin/env bash
# Cross-builds Kelumo for 64-bit Windows on Debian and packages it:
#   OUT/release/Kelumo-<version>-windows-x64-setup.exe   the installer
#   OUT/release/Kelumo-<version>-windows-x64.zip         to run from a folder
# OUT is build-windows/ beside the sources unless KELUMO_WINDOWS_BUILD_DIR
# says otherwise. The static Qt it links is built once per machine
# (tools/windows/build-qt.sh).
#
# usage: tools/windows/build.sh [--tests]
#   --tests   adds the tests and the floor program to the same build, and
#             leaves the setup and the zip as they are: for
#             tests/windows/stage.sh, after ./dev.sh windows made them, and
#             for the figures (tools/windows/startup.sh)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${KELUMO_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=$(nproc 2>/dev/null || echo 2)
tests=OFF
if [ "${1:-}" = --tests ]; then tests=ON; fi
build="$out/kelumo"
stage="$out/stage"
release="$out/release"
mkdir -p "$out"
log="$out/build.log"

qt=$("$here/build-qt.sh" "$out/qt")
host_cmake=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")")

: >"$log"
# shellcheck source=../lib/run-logged.sh
. "$here/../lib/run-logged.sh"
# shellcheck source=../lib/qt-prefix.sh
. "$here/../lib/qt-prefix.sh"
forget_other_qt "$build" "$qt"

run cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$qt" \
    -DCMAKE_PREFIX_PATH="$qt" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$here/wine.sh" \
    -DKELUMO_BUILD_TESTS="$tests" \
    -DKELUMO_BUILD_FLOOR="$tests" \
    -DKELUMO_WINDOWS_RELEASE_DIR="$release"
run cmake --build "$build" --parallel "$jobs"
if [ "$tests" = ON ]; then
    echo "$build"
    exit 0
fi

rm -rf "$stage"
run cmake --install "$build" --prefix "$stage" --strip

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="Kelumo-$version-windows-x64"
mkdir -p "$release"
rm -f "$release/$name.zip" "$release/$name-setup.exe"

# The zip holds one folder, so that unpacking it leaves the program together.
rm -rf "$out/zip" && mkdir -p "$out/zip" && cp -r "$stage" "$out/zip/Kelumo-$version"
(cd "$out/zip" && run zip -q -r -9 -X "$release/$name.zip" "Kelumo-$version")

size_kb=$(du -sk "$stage" | cut -f1)
run makensis -V2 -NOCD \
    -DVERSION="$version" \
    -DSTAGE="$stage" \
    -DICON="$build/app/kelumo.ico" \
    -DSIZE_KB="$size_kb" \
    -DOUTFILE="$release/$name-setup.exe" \
    "$root/packaging/windows/kelumo.nsi"

echo "$release"
