#!/usr/bin/env bash
# A held Enter is one answer, under Wine on a private X server, held as a
# pupil on Windows holds it. The server repeats a key held through XTest
# like any other, here at Windows' keyboard defaults (after 500 ms, 30 a
# second); Wine takes the repeats as presses alone and hands them to the
# program as further WM_KEYDOWN messages with the previous-state bit set,
# and no WM_KEYUP until the key is let go. Qt's Windows platform goes by its
# own record of the keys held down instead of that bit: it hands each
# repeat on as a release and a press, both marked as repeats, stamped on its
# own millisecond clock. The screens leave out what Qt marks as a repeat;
# the rule for X11's releases and presses of one moment is X11's alone, so
# here the mark is all that keeps a repeat from being an answer. Enter is
# held for some 45 repeats, 2 s.
#
# The program runs twice in a fresh prefix and opens the decimal point
# exercise each time. Once, "0" is typed and Enter pressed and let go; once,
# "0" is held until its repeats fill the answer box, then Enter is held. No
# product is 0, so either way the answer is wrong, whatever the question.
# Each time the feedback line must show, and once the pause has ended the
# counters' line (right and wrong answers, questions, grade word) must be
# drawn the same to the pixel in both runs. The line as the exercise opened
# is compared too: two runs that drew it differently could tell nothing.
# Screenshots land in WORK_DIR.
#
# usage: tests/windows/held-enter.sh KELUMO.exe WORK_DIR
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$(realpath "$1")
[ -f "$program" ] || { echo "held-enter: no program $1" >&2; exit 1; }
work=$(mkdir -p "$2" && cd "$2" && pwd)
# Windows' keyboard settings as they come: repeat delay 1, speed 31.
repeat_delay_ms=500 repeats_per_second=30
held_repeats=45

name="held-enter"
# shellcheck source=tests/windows/wine-session.sh
source "$here/wine-session.sh"

xset r on
xset r rate "$repeat_delay_ms" "$repeats_per_second"
keyboard=$(xset q)
if ! grep -q 'auto repeat: *on' <<<"$keyboard" \
    || ! grep -q "auto repeat delay: *$repeat_delay_ms *repeat rate: *$repeats_per_second\$" <<<"$keyboard"; then
    die "the X server does not repeat held keys after $repeat_delay_ms ms, $repeats_per_second a second: $keyboard"
fi

# Where things stand in the exercise's window, in pixels from its top left
# corner: X Y W H.
counters_line=(0 24 800 42)   # the four labels of the top row
feedback_line=(0 400 800 80)  # the feedback line below the answer box
answer_box=(322 306 157 53)   # inside the answer box's border
counter_colour=C0FFFF feedback_colour=FFC080 answer_colour=FF0000


# A screenshot of the window, as WORK_DIR/NAME.png.
shoot() {
    import -window root -crop "800x600+$window_x+$window_y" +repage "$work/$1.png"
}

# How many pixels of a box of a screenshot lie near a colour: SHOT COLOUR X Y W H.
pixels_of() {
    local count
    read -r _ count < <(colour_runs "$@")
    echo "$count"
}

# The box X Y W H of a screenshot as a picture of its own: SHOT OUT X Y W H.
cut_out() {
    convert "$work/$1.png" -crop "${5}x${6}+$3+$4" +repage "$work/$2.png"
}

# How many pixels two pictures of WORK_DIR differ in.
differing_pixels() {
    compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true
}

# Conditions; those on the window's content take a fresh screenshot "now".
menu_shown() {
    geometry=$(window_geometry || true)
    case $geometry in *" 800 600") return 0 ;; esac
    return 1
}
exercise_shown() {
    case $(window_title) in "اكتب العلامة العشرية لناتج الضرب"*) return 0 ;; esac
    return 1
}
feedback_shown() {
    shoot now
    [ "$(pixels_of now "$feedback_colour" "${feedback_line[@]}")" -ge 20 ]
}
next_question_shown() {
    shoot now
    [ "$(pixels_of now "$feedback_colour" "${feedback_line[@]}")" -eq 0 ] \
        && [ "$(pixels_of now "$answer_colour" "${answer_box[@]}")" -eq 0 ]
}
# At least N pixels of typed text in the answer box; sets typed.
answer_has() {
    shoot now
    typed=$(pixels_of now "$answer_colour" "${answer_box[@]}")
    [ "$typed" -ge "$1" ]
}
# The counters' line drawn, and the same in two screenshots 0.1 s apart.
counters_settled() {
    shoot now
    cut_out now counters-now "${counters_line[@]}"
    [ "$(pixels_of now "$counter_colour" "${counters_line[@]}")" -ge 200 ] \
        && [ -e "$work/counters-last.png" ] \
        && [ "$(differing_pixels counters-now counters-last)" = 0 ] \
        && return 0
    mv "$work/counters-now.png" "$work/counters-last.png"
    return 1
}
program_ended() {
    ! kill -0 "$program_pid" 2>/dev/null
}

# Keeps the settled counters' line as WORK_DIR/NAME.png.
keep_counters() {
    rm -f "$work/counters-last.png"
    wait_until 5 "the counters' line to be drawn and settle ($2)" counters_settled
    mv "$work/counters-now.png" "$work/$1.png"
    rm -f "$work/counters-last.png"
}

# Starts the program, opens the decimal point exercise from the menu and
# keeps the counters' line as it opened, as WORK_DIR/RUN-opened.png.
open_exercise() {
    local run=$1
    "$wine" "$program" >"$work/$run.log" 2>&1 &
    program_pid=$!
    wait_until 30 "$run: the menu of 800 x 600" menu_shown
    read -r window_x window_y _ _ <<<"$geometry"
    xdotool mousemove $((window_x + 400)) $((window_y + 230)) click 1
    wait_until 5 "$run: the decimal point exercise to open" exercise_shown
    keep_counters "$run-opened" "$run, as the exercise opened"
    ! feedback_shown || die "$run: a feedback line before any answer"
}

# Once the pause after the answer has ended, keeps the counters' line as
# WORK_DIR/RUN-answered.png and ends the program with Esc.
after_the_pause() {
    local run=$1 status=0
    wait_until 10 "$run: the end of the pause (feedback line gone, answer box empty)" next_question_shown
    keep_counters "$run-answered" "$run, after the pause"
    exercise_shown || die "$run: the window is no longer the exercise but \"$(window_title)\""
    xdotool key Escape
    wait_until 10 "$run: the program to end after Esc" program_ended
    wait "$program_pid" || status=$?
    program_pid=
    [ "$status" -eq 0 ] || die "$run: the program ended with exit status $status"
}

# One press of Enter after a typed "0".
open_exercise pressed
xdotool key 0
wait_until 5 "pressed: the typed 0 in the answer box" answer_has 20
one_zero=$typed
xdotool key Return
wait_until 5 "pressed: the feedback line" feedback_shown
after_the_pause pressed

# "0" held until it has repeated into the box, then Enter held.
open_exercise held
xdotool keydown 0
wait_until 5 "held: the repeats of a held 0 in the answer box" answer_has $((4 * one_zero))
xdotool keyup 0
hold=$(awk -v d="$repeat_delay_ms" -v r="$repeats_per_second" -v n="$held_repeats" 'BEGIN { printf "%.2f", d / 1000 + n / r }')
xdotool keydown Return
pressed_at=$(date +%s.%N)
wait_until 5 "held: the feedback line while Enter is held" feedback_shown
# The rest of the hold: what the program makes of it shows only after.
sleep "$(awk -v a="$pressed_at" -v b="$(date +%s.%N)" -v h="$hold" 'BEGIN { r = h - (b - a); printf "%.2f", (r > 0 ? r : 0) }')"
xdotool keyup Return
after_the_pause held

opened=$(differing_pixels pressed-opened held-opened)
[ "$opened" = 0 ] || die "the two runs drew the counters' line differently as the exercise opened ($opened pixels), so their answers cannot be compared"
changed=$(differing_pixels pressed-opened pressed-answered)
[ "$changed" != 0 ] || die "one press of Enter left the counters' line as it was"
held=$(differing_pixels pressed-answered held-answered)
[ "$held" = 0 ] || die "after Enter held for $hold s the counters' line differs from that after one press in $held pixels: more than one answer was counted (held-answered.png, pressed-answered.png)"
