#!/usr/bin/env bash
# Runs every test that starts an X server, openbox, iaxmodem, xdg-open or
# Telvox itself N times in a row (default 20) while stress-ng keeps every
# core busy, and stops at the first failure. A test that holds only on an
# idle machine fails here.
# usage: scripts/stress-real-ends.sh [BUILD_DIR] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
runs=${2:-20}
command -v stress-ng >/dev/null || { echo "stress-ng is missing (scripts/install-deps.sh test installs it)" >&2; exit 1; }

real_ends='telvox_docking|SecondStartTest|TelvoxEndedDuringACall|DialerWithSoftwareModem|CallActionTapi|TelLinkTest|InstanceSecondUser|XdgTelephonyTest|DialerTelephonyTest'

stress-ng --cpu "$(nproc)" --timeout 3h >/dev/null 2>&1 &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true' EXIT

QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" -R "$real_ends" --repeat "until-fail:$runs" --output-on-failure
