#!/usr/bin/env bash
# Installs what is missing, builds Telvox in Release and starts it.
# Without a display it runs Telvox on a virtual X display (Xvfb), saves a
# screenshot of it and keeps running until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
exe=build/release/src/app/telvox

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset)."
echo "Starting Telvox on a virtual X display (Xvfb)."
shot="${TELVOX_SCREENSHOT:-$PWD/telvox-screenshot.png}"
display=:${TELVOX_XVFB_DISPLAY:-77}
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
    [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM
export DISPLAY=$display
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
"$exe" &
app_pid=$!
sleep 3
if command -v import >/dev/null 2>&1 && import -window root "$shot" 2>/dev/null; then
    echo "Screenshot of the dial pad saved to $shot"
else
    echo "Could not take a screenshot."
fi
echo "Telvox is running on the virtual display $display. Press Ctrl-C to stop."
wait "$app_pid"
