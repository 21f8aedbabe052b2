#!/usr/bin/env bash
# Runs a Windows program under Wine, in the private prefix WINEPREFIX (made
# on first use), for CTest (CMAKE_CROSSCOMPILING_EMULATOR) and the scripts
# of tools/windows/.
#
# Wine hands a Windows program no variable of the host that starts with QT_,
# but passes WINEQT_X on as QT_X: each QT_ variable set here goes through
# that way. On Windows Qt writes its messages to the debugger unless told to
# use the standard error, which is where the tests look for them.
#
# usage: WINEPREFIX=DIR tools/windows/wine.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail

: "${WINEPREFIX:?WINEPREFIX must name the private Wine prefix}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
wine=${KELUMO_WINE:-/usr/lib/wine/wine64}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ ! -e "$WINEPREFIX/.kelumo-ready" ]; then
    "$here/wine-prefix.sh" "$WINEPREFIX"
fi

while IFS='=' read -r name _; do
    case $name in
        QT_*) export "WINE$name=${!name}" ;;
    esac
done < <(env)
export WINEQT_FORCE_STDERR_LOGGING=1
exec "$wine" "$@"
