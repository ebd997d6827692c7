#!/usr/bin/env bash
# Builds the Debian package of Telvox: installs what is missing, builds the
# Release preset and runs CPack. The package lands in build/release/, e.g.
# build/release/telvox_1.0-1_amd64.deb; install it with
#   sudo apt install ./build/release/telvox_1.0-1_amd64.deb
set -euo pipefail
cd "$(dirname "$0")"

if ! ./scripts/install-deps.sh package; then
    echo "package.sh: could not install the packages needed to build the package" >&2
    exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
if ! cmake --preset release >/dev/null; then
    echo "package.sh: configuring the release build failed" >&2
    exit 1
fi
if ! cmake --build --preset release -j "$jobs"; then
    echo "package.sh: building Telvox failed" >&2
    exit 1
fi
if ! (cd build/release && cpack -G DEB); then
    echo "package.sh: CPack could not build the package" >&2
    exit 1
fi
ls -1 build/release/telvox_*.deb
