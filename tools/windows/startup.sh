#!/usr/bin/env bash
# Start-up, memory and idle cost of the Windows build under Wine beside the
# floor (bench/floor/, cross-built the same way): bench/startup.sh with the
# Windows programs, on a private Wine prefix whose server and services are
# already running, as Windows is when a pupil starts the program. Memory is
# that of the program's process, Wine's own code included.
#
# usage: tools/windows/startup.sh HOST_BUILD_DIR [WINDOWS_BUILD_DIR]
#   HOST_BUILD_DIR     the Linux build whose bench/x11/map_watch times the windows
#   WINDOWS_BUILD_DIR  default build-windows/, made by tools/windows/build.sh
#                      --tests (which builds the floor)
#   RUNS, IDLE_SECONDS as for bench/startup.sh
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(cd "${2:-$here/../../build-windows}" && pwd)

export WINEPREFIX=$out/wine-bench WINEDEBUG=-all
"$here/wine-prefix.sh" "$WINEPREFIX"
/usr/lib/wine/wineserver -p 2>/dev/null || true  # already running: kept
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
# Wine's services start with the first program that needs them.
QT_QPA_PLATFORM=windows timeout 8 "$here/wine.sh" "$out/kelumo/kelumo.exe" </dev/null >/dev/null 2>&1 || true

echo "The Windows build under Wine $(/usr/lib/wine/wine64 --version 2>/dev/null | sed 's/^wine-//')"
KELUMO_PROGRAM=$out/kelumo/kelumo.exe FLOOR_PROGRAM=$out/kelumo/kelumo_floor.exe RUNNER=/usr/lib/wine/wine64 \
    RUNNER_STOP="/usr/lib/wine/wineserver -k && /usr/lib/wine/wineserver -w" \
    "$here/../../bench/startup.sh" "$1"
