#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the real telvox on its own virtual X server under the openbox window
# manager, opens the phone book with a real click and checks, with the X
# server's own answers, the outer (frame) geometry of both windows: the dial
# pad pinned to the top right corner, the phone book docked right below it
# as a column of its width, from the first opening on.
#
# With "none" as second argument, the same runs on a bare X server without a
# window manager, where the outer geometry is the client area.
#
# usage: docking_under_openbox.sh /path/to/telvox [openbox|none]
set -Eeuo pipefail

exe=${1:?usage: $0 /path/to/telvox [openbox|none]}
wm=${2:-openbox}
for tool in Xvfb xdotool xwininfo xprop $([ "$wm" = openbox ] && echo openbox); do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/install-deps.sh test installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
finish() {
    for pid in $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $app_pid $wm_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}

# Waits for a command to succeed, up to a deadline generous enough for a
# sanitizer build on a machine whose cores are all busy.
wait_for() {
    local what=$1 deadline=$((SECONDS + 120))
    shift
    while [ "$SECONDS" -lt "$deadline" ]; do
        "$@" && return 0
        sleep 0.1
    done
    echo "gave up waiting for the $what after 120 s" >&2
    return 1
}

# Own home and data folders: nothing touches the user's files.
# A runtime folder of its own too: Telvox hands a start over to the Telvox
# already running for the same user, found through this folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

screen_w=1280
screen_h=800
Xvfb -displayfd 3 -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for "Xvfb" test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")

if [ "$wm" = openbox ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for "openbox" wm_running || fail "openbox did not take over the display"
fi

"$exe" >"$work/telvox.log" 2>&1 &
app_pid=$!

# The outer geometry "x y width height" of a client window: that of its
# top-level ancestor, the frame the window manager put around it.
root_id=$(xwininfo -root | awk '/Window id:/ {print $4}')
outer_geometry() {
    local win=$1 parent
    while :; do
        parent=$(xwininfo -children -id "$win" | awk '/Parent window id:/ {print $4}')
        [ "$parent" = "$root_id" ] && break
        win=$parent
    done
    xwininfo -id "$win" | awk '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} /Border width:/ {b = $3}
        END {print x - b, y - b, w + 2 * b, h + 2 * b}'
}
mapped_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

find_pad() { pad=$(mapped_window '^Telvox'); [ -n "$pad" ]; }
wait_for "dial pad" find_pad || {
    kill -0 "$app_pid" 2>/dev/null && echo "telvox is still running" >&2
    fail "the dial pad did not appear"
}

# The dial pad's frame pinned to the top right corner: top 1, right edge at
# the screen's right edge.
pad_in_corner() {
    read -r px py pw ph < <(outer_geometry "$pad")
    [ "$py" -eq 1 ] && [ $((px + pw)) -eq "$screen_w" ]
}
wait_for "dial pad placement" pad_in_corner ||
    fail "dial pad frame at ${px},${py} ${pw}x${ph}; want its top at 1 and its right edge at ${screen_w}"
# Under openbox the frame is the window manager's: a client area of the same
# size would mean there is none and the test would prove nothing.
read -r _ _ cw ch < <(xdotool getwindowgeometry "$pad" | awk '/Geometry:/ {split($2, s, "x"); print 0, 0, s[1], s[2]}')
if [ "$wm" = openbox ]; then
    [ "$ph" -gt "$ch" ] || fail "the dial pad has no window manager frame (outer ${pw}x${ph}, client ${cw}x${ch})"
else
    [ "$pw $ph" = "$cw $ch" ] || fail "a frame without a window manager (outer ${pw}x${ph}, client ${cw}x${ch})"
fi

# A real click on the book button (client position 104,58, 25 x 25).
xdotool mousemove --window "$pad" 116 70 click 1

find_book() { book=$(mapped_window '^Rubrica$'); [ -n "$book" ]; }
wait_for "phone book" find_book || fail "the phone book did not open"

want="$((screen_w - pw)) $((py + ph)) $pw $((screen_h - ph - 25))"
book_docked() {
    got=$(outer_geometry "$book")
    [ "$got" = "$want" ]
}
wait_for "docking" book_docked ||
    fail "phone book frame at '$got' (x y width height); want '$want' below the dial pad frame at '$px $py $pw $ph'"

# The dial pad is still where it was, and nothing covers its bottom row.
read -r qx qy qw qh < <(outer_geometry "$pad")
[ "$qx $qy $qw $qh" = "$px $py $pw $ph" ] || fail "the dial pad moved to '$qx $qy $qw $qh'"
kill -0 "$app_pid" 2>/dev/null || fail "telvox ended"
echo "dial pad frame: $px $py $pw $ph; phone book frame: $got"
