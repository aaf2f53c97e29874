#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build, the program and the
# tests need and this machine lacks. As root it runs apt-get itself; otherwise
# it prints the one line to run with sudo and stops.
set -euo pipefail

packages=(
    g++ cmake ninja-build
    qt6-base-dev qt6-qpa-plugins libxcb1-dev
    # zlib's CRC-32, the run file's checksum
    zlib1g-dev
    # Qt's Wayland platform, for Wayland sessions (and the Wayland test)
    qt6-wayland
    # msgfmt, which merges the Japanese texts into the desktop files
    gettext
    fonts-ipafont-gothic fonts-ipafont-mincho
    # a real X server with a window manager, for the window tests
    xvfb xauth openbox x11-utils xdotool wmctrl
    # the accessibility bus and an AT-SPI client, for the screen reader test
    dbus-daemon at-spi2-core python3-gi python3-pyatspi
    # the desktop entry and AppStream validators, and dpkg-shlibdeps for the
    # Debian package's dependencies, for the install and package tests
    desktop-file-utils appstream dpkg-dev file
    # Debian's package checker, for the package test
    lintian
    # a headless Wayland compositor, for the Wayland session test
    weston
    # the manual page's checker and man's formatter, for the manual page test
    mandoc groff-base
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
