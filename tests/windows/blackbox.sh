#!/usr/bin/env bash
# The Windows setup program from outside, as a teacher and a pupil meet it,
# under Wine on a private X server: a silent install into a fresh prefix;
# the Start menu entry and the uninstaller's registration; the installed
# program's splash (frameless, 418 × 458, centred) and, 3 s later, its menu
# (800 × 600), each in the design's colours and with joined Arabic script;
# a click on the first menu entry opens its exercise, Esc there ends the
# program with exit status 0; a silent uninstall leaves no file and no
# registry key behind; and the same install and uninstall for one user.
# Screenshots land in WORK_DIR: of the whole screen,
# and windows-*.png of the windows alone.
#
# usage: tests/windows/blackbox.sh SETUP.exe WORK_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
setup=$(realpath "$1")
work=$(mkdir -p "$2" && cd "$2" && pwd)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
wine=${KELUMO_WINE:-/usr/lib/wine/wine64}
wineserver=/usr/lib/wine/wineserver
failures=0

fail() {
    echo "blackbox: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$WINEPREFIX" "$WINEPREFIX.lock" "$work"/*.png
"$here/../../tools/windows/wine-prefix.sh" "$WINEPREFIX"

# shellcheck source=tools/lib/xvfb.sh
source "$here/../../tools/lib/xvfb.sh"
xvfb_start "$work" || exit 1
xvfb=$xvfb_pid
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

# shellcheck source=tests/windows/x-window.sh
source "$here/x-window.sh"

# The colour of one pixel of the screen, as RRGGBB.
pixel() {
    convert "$work/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}

expect_pixel() {
    local shot=$1 x=$2 y=$3 want=$4 what=$5 got
    got=$(pixel "$shot" "$x" "$y")
    [ "$got" = "$want" ] || fail "$shot: $what at $x,$y is #$got, not #$want"
}

wait_for_window() {
    local width=$1 height=$2 seconds=$3 geometry
    for _ in $(seq $((seconds * 10))); do
        geometry=$(window_geometry || true)
        case $geometry in *" $width $height") echo "$geometry"; return 0 ;; esac
        sleep 0.1
    done
    echo "${geometry:-none}"
    return 1
}

# The silent install.
"$wine" "$setup" /S
"$wineserver" -w
c_drive="$WINEPREFIX/drive_c"
installed="$c_drive/Program Files/Kelumo"
for file in kelumo.exe uninstall.exe LICENSE.txt licenses/Noto-Naskh-Arabic-UI.txt licenses/Noto-Sans.txt licenses/Qt.txt; do
    [ -f "$installed/$file" ] || fail "not installed: $file"
done
[ -f "$c_drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Kelumo.lnk" ] || fail "no Start menu entry Kelumo"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelumo'
registration=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r' || true)
for value in "DisplayName REG_SZ Kelumo" "DisplayVersion REG_SZ 1.00" "Publisher REG_SZ Kelumo developers" \
             'DisplayIcon REG_SZ C:\Program Files\Kelumo\kelumo.exe,0' \
             'UninstallString REG_SZ "C:\Program Files\Kelumo\uninstall.exe" /AllUsers'; do
    grep -qF -- "$value" <<<"$(sed 's/^ *//; s/    / /g' <<<"$registration")" || fail "uninstaller registration lacks: $value"
done

# The installed program.
"$wine" "C:\\Program Files\\Kelumo\\kelumo.exe" >"$work/kelumo.log" 2>&1 &
program=$!
started=$(date +%s.%N)

if geometry=$(wait_for_window 418 458 20); then
    read -r x y _ _ <<<"$geometry"
    [ "$x,$y" = "431,283" ] || fail "the splash stands at $x,$y, not centred at 431,283"
    sleep 0.5
    import -window root "$work/splash.png"
    convert "$work/splash.png" -crop "418x458+$x+$y" +repage "$work/windows-splash.png"
    # Frameless: the design's background right up to the window's edges.
    expect_pixel splash $((x + 2)) $((y + 2)) 400000 "the splash's top left corner"
    expect_pixel splash $((x + 415)) $((y + 455)) 400000 "the splash's bottom right corner"
    expect_pixel splash $((x + 43)) $((y + 75)) 000000 "the black panel"
    read -r run _ < <(colour_runs splash FF80FF $((x + 67)) $((y + 128)) 293 43)
    [ "$run" -ge 40 ] || fail "the splash's pink line has no joined Arabic (longest run $run px)"
    read -r latin _ < <(colour_runs splash FFFFFF $((x + 75)) $((y + 80)) 269 43)
    [ "$latin" -lt $((run / 2)) ] || fail "the Latin line runs nearly as long as the Arabic one ($latin px, $run px)"
else
    fail "no splash of 418 x 458 (saw: $geometry)"
fi

if geometry=$(wait_for_window 800 600 10); then
    shown=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    read -r x y _ _ <<<"$geometry"
    [ "$x,$y" = "240,212" ] || fail "the menu stands at $x,$y, not centred at 240,212"
    sleep 0.5
    import -window root "$work/menu.png"
    convert "$work/menu.png" -crop "800x600+$x+$y" +repage "$work/windows-menu.png"
    expect_pixel menu $((x + 2)) $((y + 597)) 000000 "the menu's background"
    # The top oval: its border and its white inside.
    expect_pixel menu $((x + 258)) $((y + 232)) FFC080 "the top oval's border"
    expect_pixel menu $((x + 270)) $((y + 232)) FFFFFF "the top oval's inside"
    read -r _ count < <(colour_runs menu FF00FF $((x + 260)) $((y + 216)) 281 28)
    [ "$count" -ge 10 ] || fail "the first menu entry is not drawn in its colour ($count pixels)"
    echo "$shown" >"$work/menu-seconds.txt"

    # The first entry opens its exercise, which takes the menu's place.
    xdotool mousemove $((x + 400)) $((y + 230)) click 1
    sleep 2
    import -window root "$work/exercise.png"
    convert "$work/exercise.png" -crop "800x600+$x+$y" +repage "$work/windows-decimal-point.png"
    title=$(window_title)
    # Qt adds the program's name to a window's title on Windows.
    case $title in
        "اكتب العلامة العشرية لناتج الضرب"*) ;;
        *) fail "the first entry opened \"$title\"" ;;
    esac
    xdotool key Escape
else
    fail "no menu of 800 x 600 (saw: $geometry)"
fi

status=0
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
    fail "the program still runs after Esc"
    kill "$program" 2>/dev/null || true
fi
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with exit status $status"

# The silent uninstall runs a copy of itself and returns at once.
"$wine" "C:\\Program Files\\Kelumo\\uninstall.exe" /AllUsers /S
"$wineserver" -w
[ ! -e "$installed" ] || fail "left behind: $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$c_drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Kelumo.lnk" ] || fail "left behind: the Start menu entry"
if "$wine" reg query "$key" >/dev/null 2>&1; then
    fail "left behind: $key"
fi
if "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelumo' >/dev/null 2>&1; then
    fail "left behind: an uninstall key of the user"
fi

# For one user: into the user's own programs folder, registered for the
# user alone, and gone again after the uninstall.
"$wine" "$setup" /CurrentUser /S
"$wineserver" -w
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelumo'
mine=$(find "$c_drive/users" -path '*/AppData/Local/Programs/Kelumo' -type d | head -n1)
if [ -z "$mine" ] || [ ! -f "$mine/kelumo.exe" ]; then
    fail "no install for the user in their programs folder"
fi
[ ! -e "$installed" ] || fail "the user's install went to Program Files"
user_entry=$(find "$c_drive/users" -path '*/Start Menu/Programs/Kelumo.lnk' | head -n1)
[ -n "$user_entry" ] || fail "no Start menu entry Kelumo for the user"
user_registration=$("$wine" reg query "$user_key" 2>/dev/null | tr -d '\r' || true)
grep -q 'DisplayVersion *REG_SZ *1.00' <<<"$user_registration" || fail "no uninstaller registered for the user"
uninstaller=$(sed -n 's/^ *UninstallString *REG_SZ *"\(.*\)".*/\1/p' <<<"$user_registration")
"$wine" "$uninstaller" /CurrentUser /S
"$wineserver" -w
[ -z "$mine" ] || [ ! -e "$mine" ] || fail "left behind in the user's folder: $(cd "$mine" && find . | tr '\n' ' ')"
[ -z "$user_entry" ] || [ ! -e "$user_entry" ] || fail "left behind: the user's Start menu entry"
if "$wine" reg query "$user_key" >/dev/null 2>&1; then
    fail "left behind: $user_key"
fi

if [ "$failures" -gt 0 ]; then
    echo "blackbox: $failures checks failed; screenshots in $work" >&2
    exit 1
fi
