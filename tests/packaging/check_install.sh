#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary DESTDIR and checks the installed tree:
# the exact file list and modes, the desktop entry (desktop-file-validate and
# the keys that make Telvox the tel: handler), the AppStream data
# (appstreamcli validate --no-net), the icon sizes, the manual page and the
# installed program's --version.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/usr"

# Every installed file and its mode, and nothing else.
expected="0755 bin/telvox
0644 share/applications/telvox.desktop
0644 share/doc/telvox/changelog.Debian.gz
0644 share/doc/telvox/copyright
0644 share/icons/hicolor/256x256/apps/telvox.png
0644 share/icons/hicolor/48x48/apps/telvox.png
0644 share/icons/hicolor/scalable/apps/telvox.svg
0644 share/man/man1/telvox.1.gz
0644 share/metainfo/telvox.metainfo.xml"
actual=$(cd "$root" && find . -type f -printf '%m %P\n' | sed 's/^755 /0755 /; s/^644 /0644 /' | sort -k2)
if [ "$actual" != "$expected" ]; then
    fail "installed files differ"
    diff <(echo "$expected") <(echo "$actual") >&2 || true
fi
unexpected_dirs=$(cd "$root" && find . -type d ! -perm 755 -printf '%m %P\n')
[ -z "$unexpected_dirs" ] || fail "folders without mode 755: $unexpected_dirs"

desktop="$root/share/applications/telvox.desktop"
if ! out=$(desktop-file-validate "$desktop" 2>&1) || grep -qE 'error|warning' <<<"$out"; then
    fail "desktop-file-validate: $out"
fi
for line in 'Name=Telvox' 'Exec=telvox %u' 'Icon=telvox' 'Categories=Office;Telephony;' \
    'MimeType=x-scheme-handler/tel;x-scheme-handler/callto;' 'Type=Application'; do
    grep -qxF "$line" "$desktop" || fail "desktop entry lacks '$line'"
done
grep -qE '^GenericName=.+' "$desktop" || fail "desktop entry lacks GenericName"
grep -qE '^Comment=.+' "$desktop" || fail "desktop entry lacks Comment"

metainfo="$root/share/metainfo/telvox.metainfo.xml"
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -q '<launchable type="desktop-id">telvox.desktop</launchable>' "$metainfo" ||
    fail "AppStream data does not launch telvox.desktop"
grep -qE '<image>https://[^<]+/dialpad\.png</image>' "$metainfo" || fail "AppStream data lacks the dial pad screenshot"
grep -q '@' "$metainfo" && fail "AppStream data holds an unreplaced @VARIABLE@"

# PNG width and height are the big-endian words at bytes 16 and 20.
for size in 48 256; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/telvox.png"
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "icon $png is $dims, not ${size}x${size}"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/telvox.svg" || fail "scalable icon is not SVG"

man_out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/telvox.1.gz" 2>&1 >/dev/null) ||
    fail "man cannot format the manual page"
[ -z "$man_out" ] || fail "man page warnings: $man_out"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/share/man/man1/telvox.1.gz" 2>/dev/null | grep -q 'tel:' ||
    fail "man page does not name tel: links"

version=$("$root/bin/telvox" --version) || fail "installed telvox --version failed"
[ "$version" = "Telvox 1.0" ] || fail "installed telvox --version printed '$version'"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of the installed tree failed" >&2
    exit 1
fi
echo "installed tree OK"
