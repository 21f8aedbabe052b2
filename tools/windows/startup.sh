#!/usr/bin/env bash
# Start-up and memory of the Windows build under Wine beside the floor
# (bench/floor/, cross-built the same way), as bench/startup.sh measures the
# Linux build: on a private Xvfb, with Wine's server and services already
# running, as Windows is when a pupil starts the program. bench/MapWatch.cpp
# of the host build times the first window's mapping and painting; memory is
# RSS and PSS of the program's process (Wine's own code included) half a
# second after Kelumo's menu, and after the floor's window, is painted.
#
# usage: tools/windows/startup.sh HOST_BUILD_DIR [WINDOWS_BUILD_DIR]
#   HOST_BUILD_DIR     a build with KELUMO_BUILD_BENCHMARKS=ON (map_watch)
#   WINDOWS_BUILD_DIR  default build-windows/ (tools/windows/build.sh with
#                      KELUMO_WINDOWS_TESTS=ON, which builds the floor)
#   RUNS=15            start-ups of each program; medians are printed
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
host=$(cd "$1" && pwd)
out=$(cd "${2:-$here/../../build-windows}" && pwd)
runs=${RUNS:-15}
watch=$host/bench/map_watch
kelumo=$out/kelumo/kelumo.exe
floor=$out/kelumo/kelumo_floor.exe
for file in "$watch" "$kelumo" "$floor"; do
    [ -x "$file" ] || [ -f "$file" ] || { echo "startup.sh: $file is missing" >&2; exit 1; }
done

export WINEPREFIX=$out/wine-bench WINEDEBUG=-all
wine=/usr/lib/wine/wine64
"$here/wine-prefix.sh" "$WINEPREFIX"

work=$(mktemp -d)
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap '/usr/lib/wine/wineserver -k 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
read -r display <"$work/display"
export DISPLAY=:$display
/usr/lib/wine/wineserver -p
# Wine's services start with the first program that needs them.
timeout 8 "$wine" "$kelumo" </dev/null >/dev/null 2>&1 || true

start() {
    local count=$1 program=$2 line
    coproc WATCHER { exec "$watch" "$count" 60000 "$wine" "$program" 2>/dev/null; }
    windows=""
    pid=""
    while read -r -u "${WATCHER[0]}" line; do
        case $line in
            window*) windows+="$line"$'\n' ;;
            pid*) pid=${line#pid }; break ;;
        esac
    done
    [ -n "$pid" ] || { echo "no window from $program" >&2; exit 1; }
}
stop() {
    local watcher=$WATCHER_PID
    eval "exec ${WATCHER[1]}>&-"
    wait "$watcher" || true
    sleep 0.5
}
memory() {
    awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} END {print r, p}' "/proc/$1/smaps_rollup"
}
median() {
    sort -n | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

start 2 "$kelumo"; stop
start 1 "$floor"; stop
: >"$work/kelumo.txt"
: >"$work/floor.txt"
for ((i = 0; i < runs; ++i)); do
    start 2 "$kelumo"
    sleep 0.5
    echo "$(awk 'NR == 1 {print $4, $6}' <<<"$windows") $(memory "$pid")" >>"$work/kelumo.txt"
    stop
    start 1 "$floor"
    sleep 0.5
    echo "$(awk 'NR == 1 {print $4, $6}' <<<"$windows") $(memory "$pid")" >>"$work/floor.txt"
    stop
done

median_of() { awk -v c="$1" '{print $c}' "$2" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "Windows build under Wine $("$wine" --version 2>/dev/null | sed 's/^wine-//'), median of $runs runs on Xvfb ($(nproc) cores)"
printf '%-28s %10s %10s %10s\n' "" "Kelumo" "floor" "ratio"
for row in "start to window mapped (ms):1" "start to splash painted (ms):2" "RSS, menu shown (KiB):3" "PSS, menu shown (KiB):4"; do
    name=${row%%:*} c=${row##*:}
    k=$(median_of "$c" "$work/kelumo.txt") f=$(median_of "$c" "$work/floor.txt")
    printf '%-28s %10s %10s %10s\n' "$name" "$k" "$f" "$(ratio "$k" "$f")"
done
printf '%-28s %10s %10s\n' "size of the .exe (KiB)" "$(($(stat -c %s "$out/stage/kelumo.exe") / 1024))" \
    "$(($(x86_64-w64-mingw32-strip -o "$work/floor.exe" "$floor" && stat -c %s "$work/floor.exe") / 1024))"
