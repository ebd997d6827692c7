#!/usr/bin/env bash
# Installs the Debian packages Telvox needs, but only the ones dpkg reports
# missing. "run" (the default) installs what building and running need;
# "package" adds what building the Debian package needs; "test" adds that and
# the test and lint tools. Uses sudo only when not root and sudo
# exists.
set -euo pipefail

# What building and running Telvox needs.
run_packages=(
    g++ cmake make pkg-config
    qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6 qt6-translations-l10n
    # The tree view's private header: rows added to an open branch go into
    # its row list instead of a layout of the whole tree.
    qt6-base-private-dev
    xdg-utils
    # The shared phone book's password in the desktop's secret store
    # (QtKeychain, which reaches the Secret Service through libsecret).
    qtkeychain-qt6-dev libsecret-1-0
    # run.sh without a display: a virtual X server and the screenshot.
    xvfb xauth x11-utils imagemagick fonts-dejavu-core
)

# What building the Debian package adds (package.sh): dpkg-shlibdeps finds
# the package's dependencies, and CPack needs `file` for that.
package_packages=(dpkg-dev file)

# What the tests, the benchmarks and the linters add.
test_packages=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # bench/compare.sh: the Italian locale sort collates with, and the X
    # client library its start-up measurement watches the windows with.
    locales libxcb1-dev
    clang-format clang-tidy
    # A real AT modem on a pseudo-terminal for the serial port tests, and
    # strace to see what it read.
    iaxmodem strace
    # Both cores kept busy while the real-end tests are run again and again
    # (scripts/stress-real-ends.sh).
    stress-ng
    # The test of the real program under a window manager: openbox, and
    # xdotool to click; Xvfb and xwininfo/xprop come with the run set.
    openbox xdotool
    # The independent vCard reader that checks the export.
    python3 python3-vobject
    # useradd and userdel: the single-instance tests act as a second user.
    passwd
    # The installed tree and the package, checked with Debian's own tools.
    desktop-file-utils appstream lintian man-db
    # The shared phone book against Debian's two CardDAV servers: Radicale
    # (with htpasswd users) and Xandikos; curl plays another CardDAV client.
    radicale xandikos apache2-utils curl
    # A secret store of the tests' own: gnome-keyring on a private D-Bus
    # session, and secret-tool to look into it as another program.
    gnome-keyring libsecret-tools dbus
)

case "${1:-run}" in
    run) packages=("${run_packages[@]}") ;;
    package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 [run|package|test]" >&2
        exit 2
        ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg -s "$p" >/dev/null 2>&1; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "Missing packages (${missing[*]}) and no root rights to install them." >&2
        exit 1
    fi
fi

echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
