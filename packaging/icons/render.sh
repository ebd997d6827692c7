#!/usr/bin/env bash
# Renders the committed PNG icons from telvox.svg again; run it after changing
# the picture (needs rsvg-convert, Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
    rsvg-convert -w "$size" -h "$size" telvox.svg -o "telvox-$size.png"
done
