#!/usr/bin/env bash
# Start-up, memory and idle cost of Kelumo beside the floor: the smallest Qt
# Widgets program that draws what Kelumo's splash shows, its texts painted
# in one widget (bench/floor/).
# Both run on a private Xvfb display (tools/lib/xvfb.sh, with -noreset), on
# the same fonts, in turns. Each turn starts the floor twice: the second
# start, against the first, is the resolution of the run, what the machine
# alone does to a median of these runs. The three starts of a turn change
# places from one turn to the next.
#
#   bench/startup.sh [BUILD_DIR]    (default: build-bench beside the sources)
#     RUNS=15           start-ups of each program; medians are printed
#     IDLE_SECONDS=10   length of each idle measurement
#     KELUMO_PROGRAM, FLOOR_PROGRAM, RUNNER
#                       other builds of the two programs to measure, and the
#                       command that runs them (tools/windows/startup.sh:
#                       the Windows build under Wine); BUILD_DIR then only
#                       gives the watcher
#     RUNNER_STOP       the command that ends what RUNNER leaves running
#                       (Wine's server and its desktop), run before the X
#                       server is stopped
#
# Start-up: bench/x11/MapWatch.cpp starts the program and reports when the X
# server maps its first window and when the program first draws into it
# (a DAMAGE event on that window); "painted" is the time to the splash being
# visible, "CPU to splash painted" the time the program's threads, ended
# ones included, had been on a processor by then. Memory: RSS and PSS from
# /proc/PID/smaps_rollup half a second after the first window is painted,
# Kelumo's splash beside the floor's window, which shows the same; and half a
# second after Kelumo's menu (its second window, 2.5 times the splash's
# pixels) is painted. Instructions: callgrind's count up to the first painted
# frame of each (not under RUNNER). Idle: CPU time (the sum over threads of
# /proc/PID/task/*/schedstat, and utime+stime from /proc/PID/stat) and
# wake-ups (voluntary + involuntary context switches of every thread) over
# IDLE_SECONDS, with Kelumo's menu shown, with each exercise waiting for an
# answer, and with the floor's window shown; each once with the pointer away
# from every window and once with it resting over the window (Wine polls
# the pointer while it is over a window of the program).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build-bench}
runs=${RUNS:-15}
idle=${IDLE_SECONDS:-10}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELUMO_BUILD_BENCHMARKS=ON >/dev/null
if [ -n "${KELUMO_PROGRAM:-}" ]; then
    cmake --build "$build" --target map_watch >/dev/null
else
    cmake --build "$build" --target kelumo kelumo_floor map_watch >/dev/null
fi

kelumo=${KELUMO_PROGRAM:-$build/app/kelumo}
floor=${FLOOR_PROGRAM:-$build/bench/floor/kelumo_floor}
watch=$build/bench/x11/map_watch
read -r -a runner <<<"${RUNNER:-}"

work=$(mktemp -d)
xvfb=
trap 'eval "${RUNNER_STOP:-true}" || true; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=tools/lib/xvfb.sh
source "$here/tools/lib/xvfb.sh"
xvfb_start "$work" || exit 1
xvfb=$xvfb_pid
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
unset WAYLAND_DISPLAY SESSION_MANAGER
# No session bus: without an address libdbus forks to autolaunch one, which
# costs either program a fork of itself; with one that does not answer it
# gives up at once, as both would find no bus on a bare X server.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

# Starts PROGRAM under the watcher, waits for COUNT windows; sets $pid, the
# lines the watcher printed in $windows, and in $first_memory the memory half
# a second after the first window was painted. stop ends the program.
start() {
    local count=$1 program=$2 line
    coproc WATCHER { exec "$watch" "$count" 20000 "${runner[@]}" "$program"; }
    windows=""
    pid=""
    first_memory=""
    while read -r -u "${WATCHER[0]}" line; do
        case $line in
            window*)
                windows+="$line"$'\n'
                if [ -z "$first_memory" ]; then
                    sleep 0.5
                    first_memory=$(memory "${line##* pid }")
                fi
                ;;
            pid*) pid=${line#pid }; break ;;
        esac
    done
    [ -n "$pid" ] || { echo "no window from $program" >&2; exit 1; }
}
stop() {
    local watcher=$WATCHER_PID
    eval "exec ${WATCHER[1]}>&-"
    wait "$watcher" || true
}

# Kilobytes of Rss and Pss of a process.
memory() {
    awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} END {print r, p}' "/proc/$1/smaps_rollup"
}

# Nanoseconds on the CPU, clock ticks of utime+stime, and context switches,
# all threads together.
cpu_and_switches() {
    local ns=0 switches=0 task
    for task in /proc/"$1"/task/*; do
        ns=$((ns + $(cut -d' ' -f1 "$task/schedstat")))
        switches=$((switches + $(awk '/ctxt_switches/ {s += $2} END {print s}' "$task/status")))
    done
    local ticks
    ticks=$(sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}')
    echo "$ns $ticks $switches"
}

median() {
    sort -n | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# One start's figures: its first window's mapped, painted and CPU times, the
# memory with that window shown, then the memory now.
turn() {
    echo "$(awk 'NR == 1 {print $4, $6, $8}' <<<"$windows") $first_memory $(memory "$pid")"
}

# A first start of each fills the page cache and fontconfig's caches.
start 2 "$kelumo"; stop
start 1 "$floor"; stop

: >"$work/kelumo.txt"
: >"$work/floor.txt"
: >"$work/floor-again.txt"
# Each turn starts Kelumo, the floor and the floor again, each in another
# place of the turn from one turn to the next: a start right after
# Kelumo's long run and one right after a short one differ by more than
# the programs do, and so each program comes after each other as often.
for ((i = 0; i < runs; ++i)); do
    for ((j = 0; j < 3; ++j)); do
        case $(((i + j) % 3)) in
            0)
                start 2 "$kelumo"
                sleep 0.5
                turn >>"$work/kelumo.txt"
                ;;
            # The floor's memory was read half a second after it was
            # painted: it ends now, as Kelumo ends half a second after its
            # menu, so that each program starts after the same pause.
            1)
                start 1 "$floor"
                turn >>"$work/floor.txt"
                ;;
            # The floor once more: the same program against itself says how
            # far this machine moves a median of these runs with nothing
            # changed.
            2)
                start 1 "$floor"
                turn >>"$work/floor-again.txt"
                ;;
        esac
        stop
    done
done

median_of() { awk -v c="$1" '{print $c}' "$2" | median; }
ratio() { awk -v a="$1" -v b="$2" -v d="${3:-2}" 'BEGIN {printf "%.*f", d, a / b}'; }

echo "Start-up and memory, median of $runs runs on Xvfb ($(nproc) cores)"
printf '%-28s %10s %10s %10s\n' "" "Kelumo" "floor" "ratio"
# Memory beside the floor is the splash's; the menu's is the program's own
# further figure, against the floor's one window.
# Prints NAME:COLUMN rows, the medians of FILE's column beside the floor's.
rows() {
    local file=$1 row name c k f
    shift
    for row in "$@"; do
        name=${row%%:*} c=${row##*:}
        k=$(median_of "$c" "$work/$file") f=$(median_of "$c" "$work/floor.txt")
        printf '%-28s %10s %10s %10s\n' "$name" "$k" "$f" "$(ratio "$k" "$f")"
    done
}
rows kelumo.txt "start to window mapped (ms):1" "start to splash painted (ms):2" "CPU to splash painted (ms):3" \
    "RSS, splash shown (KiB):4" "PSS, splash shown (KiB):5" "RSS, menu shown (KiB):6" "PSS, menu shown (KiB):7"
# The two programs start in turns: the ratio within each turn, whose median
# a machine's slow swings (other work, the host's clock) move less.
printf '%-28s %10s %10s %10s\n' "painted, ratio of each turn" "" "" \
    "$(paste -d' ' "$work/kelumo.txt" "$work/floor.txt" | awk '{print $2 / $9}' | median | xargs printf '%.2f')"
# Resolution: the floor started again right after itself, in each turn.
rows floor-again.txt "floor again, painted (ms):2" "floor again, CPU (ms):3"

# Instructions to the painted splash, counted by callgrind: the same count
# for the same binaries on any machine, however loaded, where the clock
# moves from one run to the next. Counted up to the end of the first paint
# and flush of a window (the splash's, and the floor's one window).
instructions() {
    local out=$work/callgrind.$1 i
    valgrind --tool=callgrind --callgrind-out-file="$out" --separate-threads=no \
        --dump-after='QWidgetRepaintManager::paintAndFlush()' "$2" >/dev/null 2>"$out.log" &
    local grind=$!
    for ((i = 0; i < 1200; ++i)); do
        [ -s "$out.1" ] && grep -q '^totals:' "$out.1" && break
        sleep 0.1
    done
    kill "$grind" 2>/dev/null
    wait "$grind" 2>/dev/null || true
    awk '/^totals:/ {printf "%.1f", $2 / 1e6}' "$out.1" 2>/dev/null
}
if [ -z "${runner[*]}" ] && command -v valgrind >/dev/null; then
    k=$(instructions kelumo "$kelumo") f=$(instructions floor "$floor")
    if [ -n "$k" ] && [ -n "$f" ]; then
        printf '%-28s %10s %10s %10s\n' "instructions to painted (M)" "$k" "$f" "$(ratio "$k" "$f" 3)"
    else
        echo "callgrind counted no painted splash" >&2
    fi
fi

# Idle: the menu, then each exercise opened from it and waiting for an
# answer, then the floor. A menu entry is clicked at the centre of its
# label, in the menu's own pixels.
idle_line() {
    local before after where
    for where in away over; do
        # The screen's centre lies in every window, all of them centred.
        case $where in
            away) xdotool mousemove 0 0 ;;
            over) xdotool mousemove 640 512 ;;
        esac
        sleep 1
        before=$(cpu_and_switches "$pid")
        sleep "$idle"
        after=$(cpu_and_switches "$pid")
        read -r ns0 ticks0 sw0 <<<"$before"
        read -r ns1 ticks1 sw1 <<<"$after"
        printf '%-44s %12.2f %10d %12d\n' "$1, pointer $where" \
            "$(awk -v a="$ns0" -v b="$ns1" 'BEGIN {print (b - a) / 1e6}')" $((ticks1 - ticks0)) $((sw1 - sw0))
    done
}

echo
echo "Idle for $idle s"
printf '%-44s %12s %10s %12s\n' "" "CPU (ms)" "ticks" "wake-ups"
start 2 "$kelumo"
idle_line "Kelumo, menu shown"
stop
for entry in "decimal point:400:228" "product choice:626:428" "true or false:185:428"; do
    name=${entry%%:*} xy=${entry#*:}
    start 2 "$kelumo"
    menu=$(awk 'NR == 2 {print $2}' <<<"$windows")
    xdotool mousemove --window "$((menu))" "${xy%%:*}" "${xy##*:}" click 1
    sleep 1
    if xdotool search --onlyvisible --name '^Kelumo$' >/dev/null 2>&1; then
        echo "the menu entry for $name did not open it" >&2
        exit 1
    fi
    idle_line "Kelumo, $name waiting"
    stop
done
start 1 "$floor"
idle_line "floor, window shown"
stop
