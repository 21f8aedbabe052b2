# shellcheck shell=bash
# The program's window under Wine on the private X server, and what a
# screenshot of it shows; sourced by the scripts that try the program from
# outside. Screenshots are WORK/NAME.png, with WORK in the caller's $work.
: "${work:?the folder of the screenshots}"

# The one visible window of the program: "X Y W H".
window_geometry() {
    local id
    id=$(xdotool search --onlyvisible --class kelumo.exe 2>/dev/null | tail -n1) || return 1
    [ -n "$id" ] || return 1
    xdotool getwindowgeometry --shell "$id" | awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}

# The title of that window.
window_title() {
    xdotool search --onlyvisible --class kelumo.exe getwindowname %@ 2>/dev/null | tail -n1
}

# Of the pixels within 24 of COLOUR (the look tests' distance) in the box
# X Y W H: the longest row, and how many there are. Joined Arabic runs
# along its baseline; letters set apart, or the boxes of missing glyphs, do
# not.
colour_runs() {
    local shot=$1 colour=$2 x=$3 y=$4 w=$5 h=$6
    convert "$work/$shot.png" -crop "${w}x${h}+$x+$y" +repage -depth 8 txt:- | awk -v c="$colour" '
        function hex(s) { return index("0123456789ABCDEF", substr(s, 1, 1)) * 16 + index("0123456789ABCDEF", substr(s, 2, 1)) - 17 }
        BEGIN { r = hex(substr(c, 1, 2)); g = hex(substr(c, 3, 2)); b = hex(substr(c, 5, 2)); best = 0 }
        /^#/ { next }
        {
            split($1, at, "[,:]"); px = at[1]; py = at[2]
            match($0, /#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]/); v = toupper(substr($0, RSTART + 1, 6))
            d = hex(substr(v, 1, 2)) - r; d = d < 0 ? -d : d; t = d
            d = hex(substr(v, 3, 2)) - g; d = d < 0 ? -d : d; t += d
            d = hex(substr(v, 5, 2)) - b; d = d < 0 ? -d : d; t += d
            if (py != row) { row = py; run = 0 }
            if (t <= 24 && px == last + 1 && run > 0) run++; else run = (t <= 24)
            last = px
            if (run > best) best = run
            count += (t <= 24)
        }
        END { print best, count + 0 }'
}
