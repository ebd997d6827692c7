#!/usr/bin/env bash
# Installs what is missing, builds Telvox in Release and starts it.
# Without a display it runs Telvox on a virtual X display (Xvfb), saves a
# screenshot of it and keeps running until Ctrl-C.
#
# Variables:
#   TELVOX_SCREENSHOT  where the screenshot goes when there is no display
#                      (default: build/telvox-screenshot.png)
set -Eeuo pipefail
cd "$(dirname "$0")"

step="starting"
trap 'status=$?; echo "run.sh: FAILED while ${step} (exit status ${status})" >&2' ERR

step="installing the Debian packages (scripts/install-deps.sh run)"
./scripts/install-deps.sh run

jobs=$(nproc 2>/dev/null || echo 2)
step="configuring the release build (cmake --preset release)"
cmake --preset release >/dev/null
step="building the release build"
cmake --build --preset release -j "$jobs"
exe=$PWD/build/release/src/app/telvox
trap - ERR

echo "Telvox is built: $exe (start it again with that path; no rebuild needed)."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset)."
echo "Starting Telvox on a virtual X display (Xvfb)."
shot="${TELVOX_SCREENSHOT:-$PWD/build/telvox-screenshot.png}"
work=$(mktemp -d)
app_pid=
xvfb_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number to the file, so a
# display held by another X server is never used by mistake.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if ! kill -0 "$xvfb_pid" 2>/dev/null || [ ! -s "$work/display" ]; then
    echo "run.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=:$(head -n 1 "$work/display")

"$exe" &
app_pid=$!
# Wait until the dial pad's window exists, then give it a moment to paint.
for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Telvox' && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid" && status=0 || status=$?
    app_pid=
    echo "run.sh: Telvox ended at once (exit status $status)." >&2
    exit 1
fi
sleep 1
mkdir -p "$(dirname "$shot")"
if import -window root "$shot" 2>/dev/null; then
    echo "Screenshot of the dial pad saved to $shot"
else
    echo "Could not take a screenshot (ImageMagick's import failed)."
fi
echo "Telvox is running on the virtual display $DISPLAY. Press Ctrl-C to stop."
wait "$app_pid" || true
app_pid=
