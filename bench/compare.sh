#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Telvox side by side with the standard tools that do the same work, on the
# same generated books, on this machine: builds in Release, generates the
# books, runs each pair of commands interleaved and prints one table row per
# kind of work (median and minimum, ratio of the medians, target).
#
#   bench/compare.sh            PAIRS=7 by default (at least 5)
#
# Not a test: it passes or fails nothing, ./test.sh does not run it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${PAIRS:-7}
((pairs < 5)) && pairs=5
contacts=${CONTACTS:-100000}
big_contacts=${BIG_CONTACTS:-1000000}

# Our own numbers (EPOCHREALTIME, awk) in the C locale; the locale under test
# is given to the measured commands only.
export LC_ALL=C

echo "== Building (Release, bench preset)"
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target telvox telvox_measure telvox_bare_window >/dev/null
build="$root/build/bench"
measure="$build/bench/telvox_measure"
bare="$build/bench/telvox_bare_window"
app="$build/src/app/telvox"

# The Italian locale sort collates with, as Telvox does.
as_root=()
[ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && as_root=(sudo)
has_italian() { locale -a 2>/dev/null | grep -qiE '^it_IT\.utf-?8$'; }
if ! has_italian; then
    if ! command -v localedef >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1; then
        "${as_root[@]}" apt-get install -y -q locales >/dev/null 2>&1 || true
    fi
    "${as_root[@]}" localedef -i it_IT -f UTF-8 it_IT.UTF-8 >/dev/null 2>&1 || true
fi
if has_italian; then
    locale_name=it_IT.UTF-8
else
    locale_name=C.UTF-8
    echo "!! it_IT.UTF-8 could not be installed: falling back to C.UTF-8 for Telvox and sort alike"
fi
echo "== Locale: $locale_name"

work=$(mktemp -d "${TMPDIR:-/tmp}/telvox-compare-XXXXXX")
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

echo "== Generating $contacts and $big_contacts contacts"
book="$work/book"
big="$work/big"
"$measure" generate "$contacts" "$book"
"$measure" generate "$big_contacts" "$big"
file="$book/rubrica.csv"
echo "   $(wc -c <"$file") bytes, $(wc -l <"$file") lines in the $contacts-contact book"

# A display of our own for the windows: start-up needs a real X server.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display_number <"$work/display" || {
    echo "Xvfb did not start" >&2
    exit 1
}
export DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb
# Telvox starts on an empty home of its own.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export XDG_RUNTIME_DIR="$work/home/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Milliseconds of wall time of one command, its output dropped.
wall_ms() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", (b - a) * 1000 }'
}
# The number a measuring program printed.
said() { LC_ALL=$locale_name "$@"; }

stats() { # median and minimum of the numbers on standard input
    sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f\n", m, v[1] }'
}

rows=()
# row NAME TARGET_RATIO TELVOX_COMMAND... -- TOOL_LABEL TOOL_COMMAND...
# Runs the two commands alternately; each prints (or is timed to) one number.
row() {
    local name=$1 target=$2
    shift 2
    local telvox=() tool=()
    while [ "$1" != "--" ]; do
        telvox+=("$1")
        shift
    done
    shift
    local tool_label=$1
    shift
    tool=("$@")
    local a=() b=()
    for ((i = 0; i < pairs; i++)); do
        a+=("$("${telvox[@]}")")
        b+=("$("${tool[@]}")")
    done
    read -r am amin < <(printf '%s\n' "${a[@]}" | stats)
    read -r bm bmin < <(printf '%s\n' "${b[@]}" | stats)
    local ratio verdict
    ratio=$(awk -v a="$am" -v b="$bm" 'BEGIN { printf "%.2f", a / b }')
    verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "yes" : "NO" }')
    rows+=("| $name | $am ms (min $amin) | $tool_label: $bm ms (min $bmin) | ${ratio}x | <= ${target}x | $verdict |")
    echo "${rows[-1]}"
}

echo "== Measuring, $pairs interleaved pairs per row"
echo "| work | Telvox median (min) | standard tool median (min) | ratio | target | met |"
echo "|---|---|---|---|---|---|"
row "load: read + sorted tree" 1.0 said "$measure" load "$book" -- \
    "sort -f" wall_ms env LC_ALL="$locale_name" sort -f "$file"
row "save with fsync and backup" 2.0 said "$measure" save "$book" -- \
    "cp + fsync (dd conv=fsync)" wall_ms dd if="$file" of="$work/copy.csv" bs=4M conv=fsync status=none
needle="zqxjkwv"
row "search, no match" 2.0 said "$measure" search "$book" "$needle" -- \
    "grep -c -i" wall_ms grep -c -i "$needle" "$file"
row "start-up: exec -> first window mapped" 1.3 said "$measure" startup "$app" -- \
    "bare Qt Widgets window" said "$measure" startup "$bare"
# For reference: the same with one line of text, which loads the fonts.
row "start-up (reference: the window shows text)" 1.3 said "$measure" startup "$app" -- \
    "Qt window with one label" said "$measure" startup "$bare" --label

mem=()
for ((i = 0; i < 3; i++)); do
    t=$(said "$measure" memory "$book")
    q=$(said "$bare" --memory)
    mem+=("$((t - q))")
done
read -r mm mmin < <(printf '%s\n' "${mem[@]}" | stats)
mm_mb=$(awk -v k="$mm" 'BEGIN { printf "%.1f", k / 1024 }')
echo "| memory, $contacts-contact book open (VmHWM) | +$mm_mb MB over a bare Qt window | - | - | <= +50 MB | $(awk -v k="$mm" 'BEGIN { print (k <= 51200) ? "yes" : "NO" }') |"

win=()
for ((i = 0; i < 3; i++)); do
    win+=("$(said "$measure" window "$big")")
done
read -r wm wmin < <(printf '%s\n' "${win[@]}" | stats)
echo "| phone book window, click -> tree shown, $big_contacts contacts | $wm ms (min $wmin) | - | - | < 2000 ms | $(awk -v w="$wm" 'BEGIN { print (w < 2000) ? "yes" : "NO" }') |"
