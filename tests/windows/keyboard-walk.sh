#!/usr/bin/env bash
# The drill by the keyboard alone under Wine on a private X server, each key
# made through the server as a pupil's hand makes it: from the menu, Enter
# on its first entry (the focus lands on the first control of a screen as
# it opens); in the decimal point exercise "0" and Enter, a verdict; Tab to
# the home label and Enter; Down to the product-choice entry and Enter;
# Space on its first button, a verdict; Tab three times to the home label
# and Enter; Down to the true-or-false entry (the menu's keyboard is where
# the pupil left it) and Enter; Enter on its true label, a verdict; Tab
# twice to the home label and Enter; Tab to the exit and Enter: the program
# ends with status 0.
# Each screen is told by its window title; each verdict by its feedback
# line. Screenshots land in WORK_DIR.
#
# usage: tests/windows/keyboard-walk.sh KELUMO.exe WORK_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(realpath "$1")
[ -f "$program" ] || { echo "keyboard-walk: no program $1" >&2; exit 1; }
work=$(mkdir -p "$2" && cd "$2" && pwd)
name="keyboard-walk"
# shellcheck source=tests/windows/wine-session.sh
source "$here/wine-session.sh"

# Windows adds the program's name to a title that lacks it.
titled() {
    case $(window_title || true) in "$1" | "$1 - Kelumo") return 0 ;; esac
    return 1
}

# The feedback line of an exercise, X Y W H from the window's corner: below
# the answer box on the decimal point exercise, below the buttons or the
# true and false labels on the others.
typed_feedback=(0 400 800 80)
statement_feedback=(0 408 800 57)
feedback_colour=FFC080
feedback_in() {
    local geometry x y
    geometry=$(window_geometry) || return 1
    read -r x y _ _ <<<"$geometry"
    import -window root -crop "800x600+$x+$y" +repage "$work/now.png"
    local count
    read -r _ count < <(colour_runs now "$feedback_colour" "$@")
    [ "$count" -ge 20 ]
}
program_ended() {
    ! kill -0 "$program_pid" 2>/dev/null
}

menu=Kelumo
typed="اكتب العلامة العشرية لناتج الضرب"
choice="اختر ناتج الضرب الصحيح"
statement="اختر علامة صح و علامة خطأ"

"$wine" "$program" >"$work/walk.log" 2>&1 &
program_pid=$!
# The splash has the menu's title: the menu is its window of 800 x 600.
menu_shown() {
    titled "$menu" || return 1
    case $(window_geometry || true) in *" 800 600") return 0 ;; esac
    return 1
}
wait_until 30 "the menu of 800 x 600" menu_shown

xdotool key Return
wait_until 5 "Enter on the first entry to open the decimal point exercise" titled "$typed"
xdotool key 0 Return
wait_until 5 "a verdict on the typed 0" feedback_in "${typed_feedback[@]}"
xdotool key Tab Return
wait_until 5 "Tab and Enter to take the pupil home" menu_shown

xdotool key Down Return
wait_until 5 "Down and Enter to open the product-choice exercise" titled "$choice"
xdotool key space
wait_until 5 "a verdict on Space at the first button" feedback_in "${statement_feedback[@]}"
xdotool key Tab Tab Tab Return
wait_until 5 "Tab three times and Enter to take the pupil home" menu_shown

xdotool key Down Return
wait_until 5 "Down and Enter to open the true-or-false exercise" titled "$statement"
xdotool key Return
wait_until 5 "a verdict on Enter at the true label" feedback_in "${statement_feedback[@]}"
xdotool key Tab Tab Return
wait_until 5 "Tab, Tab and Enter to take the pupil home" menu_shown

xdotool key Tab Return
wait_until 10 "Tab and Enter on the exit to end the program" program_ended
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || die "the program ended with exit status $status"
echo "keyboard-walk: the menu, the three exercises with a verdict each, home three times and the exit, by keys alone"
