#!/usr/bin/env bash
# Installs, from Debian's archive, whatever this machine lacks to
#   --run   build the program and run it (what ./run.sh needs), or
#   --test  also run the test suite and make the Debian package (./test.sh;
#           the default).
# With --list after the mode it prints the packages, one a line, and installs
# nothing (the suite checks the list against the programs the tests run).
# As root it runs apt-get itself, waiting while another package manager
# holds apt's or dpkg's lock; otherwise it prints the line to run as root
# (with su, and with sudo where it is installed) and stops.
set -euo pipefail

mode=${1:---test}
list=${2:-}
case "$mode/$list" in
--run/ | --test/ | --run/--list | --test/--list) ;;
*)
    echo "usage: $0 [--run | --test] [--list]" >&2
    exit 2
    ;;
esac

# To build the program and run it.
packages=(
    g++ cmake ninja-build
    qt6-base-dev qt6-qpa-plugins libxcb1-dev
    # zlib's CRC-32, the run file's checksum
    zlib1g-dev
    # the binomial law of the jackpot count, for the data window and --simulate
    libboost-math-dev
    # Qt's own Japanese texts, for its file dialog and message boxes
    qt6-translations-l10n
    # Qt's Wayland platform, so that the program runs natively in a Wayland
    # session (and for the Wayland tests)
    qt6-wayland
    # msgfmt, which merges the Japanese texts into the desktop files
    gettext
    # dpkg-buildflags, for the hardening flags the build compiles with (and
    # dpkg-shlibdeps, for the Debian package's dependencies)
    dpkg-dev
    fonts-ipafont-gothic fonts-ipafont-mincho
)

# To run the tests and make the package.
test_packages=(
    # a real X server with a window manager, for the window tests; the
    # window's placement and frames are tested under three managers (kwin's
    # frames are its Breeze decoration, a package of its own)
    xvfb xauth openbox x11-utils xdotool wmctrl fluxbox kwin-x11 kwin-style-breeze
    # the accessibility bus and an AT-SPI client, for the screen reader test
    dbus-daemon at-spi2-core python3-gi python3-pyatspi
    # the desktop entry and AppStream validators, for the install and
    # package tests, and file, which CPack runs on the packaged program
    desktop-file-utils appstream file
    # Debian's package checker, for the package test
    lintian
    # headless Wayland compositors, for the Wayland tests
    weston mutter
    # the manual page's checker and man's formatter, for the manual page test
    mandoc groff-base
    # the Debian package's dates are the last commit's, and the package
    # tests read them with git
    git
    # the harness that gives every test a world of its own, and the tests of
    # the harnesses and of this list
    python3
    # clang and its libFuzzer, for the run file's fuzzer (a build of its own)
    clang libclang-rt-14-dev
)
if [ "$mode" = --test ]; then
    packages+=("${test_packages[@]}")
fi

if [ -n "$list" ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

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
    # A Debian installed with a root password has no sudo: su works there.
    install="apt-get update && apt-get install -y ${missing[*]}"
    echo "Missing packages. Install them as root:" >&2
    if command -v sudo >/dev/null; then
        echo "  sudo sh -c '$install'" >&2
        echo "or, without sudo:" >&2
    fi
    echo "  su -c '$install'" >&2
    exit 1
fi

# apt-get, waiting up to ten minutes while another package manager (an
# unattended upgrade, a software centre) holds a lock. apt waits for dpkg's
# lock itself when told to (DPkg::Lock::Timeout), but not for the lock of
# its package lists: a run that could not get a lock is tried again.
lock_wait=600
apt_get() {
    local deadline=$((SECONDS + lock_wait)) output
    output=$(mktemp)
    until apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>&1 | tee "$output"; do
        if ! grep -q '^E: Could not get lock' "$output" || [ "$SECONDS" -ge "$deadline" ]; then
            rm -f "$output"
            return 1
        fi
        echo "Waiting for the other package manager to finish..." >&2
        sleep 5
    done
    rm -f "$output"
}

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
