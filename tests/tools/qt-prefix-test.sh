#!/usr/bin/env bash
# A build folder configured against a static Qt that has since been
# replaced beside it is configured anew; one configured against the Qt of
# now, or against none of that folder's, keeps its configuration.
#
# usage: qt-prefix-test.sh
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=../../tools/lib/qt-prefix.sh
. "$here/tools/lib/qt-prefix.sh"
failures=0
cached=$work/cache/qt-web
now=$cached/6.4.2-new

# name, the cache's lines, whether the configuration is to be kept
while IFS='|' read -r name lines keep; do
    build=$work/$name
    mkdir -p "$build/CMakeFiles"
    printf '%b\n' "$lines" >"$build/CMakeCache.txt"
    forget_other_qt "$build" "$now"
    kept=no
    [ -e "$build/CMakeCache.txt" ] && [ -d "$build/CMakeFiles" ] && kept=yes
    if [ "$kept" != "$keep" ]; then
        echo "qt-prefix-test: $name: configuration kept: $kept, not $keep" >&2
        failures=$((failures + 1))
    fi
done <<CASES
today|CMAKE_TOOLCHAIN_FILE:FILEPATH=$now/lib/cmake/Qt6/qt.toolchain.cmake\nQt6_DIR:PATH=$now/lib/cmake/Qt6|yes
replaced|CMAKE_TOOLCHAIN_FILE:FILEPATH=$cached/6.4.2-old/lib/cmake/Qt6/qt.toolchain.cmake|no
half-configured after the Qt changed|CMAKE_TOOLCHAIN_FILE:FILEPATH=$cached/6.4.2-old/lib/cmake/Qt6/qt.toolchain.cmake\nCMAKE_PREFIX_PATH:UNINITIALIZED=$now|no
no static Qt|CMAKE_PREFIX_PATH:PATH=/usr|yes
CASES

forget_other_qt "$work/never-configured" "$now" || { echo "qt-prefix-test: a folder never configured failed" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
