#!/usr/bin/env bash
# Makes a fresh 64-bit Wine prefix in DIR for running Kelumo and its tests:
# no crash dialog (a crash ends the program, as a test needs), no menu
# entries or file associations written into the host's desktop. Several
# callers may ask at once; one makes it, the others wait.
#
# usage: tools/windows/wine-prefix.sh DIR
set -euo pipefail

prefix=$1
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[ -e "$prefix/.kelumo-ready" ] && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64
# Neither Mono nor Gecko: nothing here needs .NET or a browser engine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=${KELUMO_WINE:-/usr/lib/wine/wine64}
# A server still running for an earlier prefix here would serve the new one
# from what it holds of the old.
if [ -d "$prefix" ]; then
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    /usr/lib/wine/wineserver -w 2>/dev/null || true
fi
rm -rf "$prefix"
# What Wine says goes to the caller's log only when it fails. The program is
# named by its place in the prefix: a bare name would be looked up through
# the shell's associations (start.exe), while the prefix is still being made.
if ! "$wine" 'C:\windows\system32\wineboot.exe' --init >"$prefix.log" 2>&1; then
    echo "wineboot could not make the prefix $prefix:" >&2
    cat "$prefix.log" >&2
    exit 1
fi
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /t REG_SZ /d '' /f >/dev/null 2>&1
/usr/lib/wine/wineserver -w
touch "$prefix/.kelumo-ready"
