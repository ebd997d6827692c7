#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a build folder with CPack, into a temporary
# folder, and checks it with dpkg-deb (control data, file list) and lintian
# (no errors).
# Usage: check_deb.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! log=$(cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" 2>&1); then
    echo "$log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
debs=("$out"/telvox_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
    echo "FAIL: expected one telvox_*.deb, found: ${debs[*]}" >&2
    exit 1
}
deb=${debs[0]}
case "$(basename "$deb")" in
telvox_1.0-1_*.deb) ;;
*) fail "package file name $(basename "$deb")" ;;
esac

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = telvox ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.0-1 ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = comm ] || fail "Section is '$(field Section)'"
grep -qE '^.+ <[^@ ]+@[^> ]+>$' <<<"$(field Maintainer)" || fail "Maintainer '$(field Maintainer)'"
grep -q '^https://' <<<"$(field Homepage)" || fail "Homepage '$(field Homepage)'"
depends=$(field Depends)
for dep in libqt6widgets6 libqt6network6 libqt6svg6 libqt6keychain1 libsecret-1-0 libc6 qt6-qpa-plugins xdg-utils; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
[ "$(field Description | wc -l)" -ge 3 ] || fail "Description has no long text"

# The file list: what the installed tree holds, under /usr, owned by root.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | sort -k3)
expected="-rw-r--r-- root/root ./usr/share/applications/telvox.desktop
-rw-r--r-- root/root ./usr/share/doc/telvox/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/telvox/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/telvox.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/telvox.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/telvox.svg
-rw-r--r-- root/root ./usr/share/man/man1/telvox.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/telvox.metainfo.xml
-rwxr-xr-x root/root ./usr/bin/telvox"
if [ "$files" != "$(sort -k3 <<<"$expected")" ]; then
    fail "package file list differs"
    diff <(sort -k3 <<<"$expected") <(echo "$files") >&2 || true
fi

# The program in the package is stripped (lintian's own check), and runs.
extracted="$out/extracted"
dpkg-deb -x "$deb" "$extracted"
[ "$("$extracted/usr/bin/telvox" --version)" = "Telvox 1.0" ] || fail "packaged telvox --version"

if command -v lintian >/dev/null 2>&1; then
    lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
    if grep -q '^E: ' <<<"$lintian_out"; then
        fail "lintian errors:"
        grep '^E: ' <<<"$lintian_out" >&2
    fi
    [ -z "$lintian_out" ] || echo "$lintian_out"
else
    fail "lintian is not installed"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the package failed" >&2
    exit 1
fi
echo "package $(basename "$deb") OK"
