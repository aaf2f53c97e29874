#!/usr/bin/env bash
# Runs a command on a private Xvfb display with a window manager managing its
# windows (without one windows never become active and minimising does not
# iconify), in a session bus of its own. Its status is passed on. Xvfb, the
# bus, the window manager and the command are stopped however this script
# ends: the command ending, an error here, or a signal (Ctrl+C, a test
# runner's timeout).
#
#   with_x11.sh [--wm openbox|fluxbox|kwin_x11] [--screen WxH] [--] COMMAND [ARGUMENT...]
#
# The window manager is openbox unless --wm or KARAMERIO_WM names another;
# the screen is 1024 x 768 unless --screen or KARAMERIO_SCREEN says otherwise
# (a window at twice the scale needs a larger one). The command finds the
# manager's name in KARAMERIO_WM.
#
# Debian's xvfb-run is not used: it starts no window manager, and it finds a
# free display by probing numbers, which races when tests run in parallel;
# -displayfd lets the server pick one.
#
# The session bus is private: the machine's own bus is never used, and with
# a bus address set libdbus never autolaunches one (dbus-x11 installed, no
# address, and libdbus would start a bus that writes ~/.dbus). The window
# manager runs with a scratch home, so that its first start writes its
# settings there and this user's settings never change how it behaves.
set -uo pipefail

wm_name=${KARAMERIO_WM:-openbox}
screen=${KARAMERIO_SCREEN:-1024x768}
while [ $# -gt 0 ]; do
    case $1 in
    --wm)
        [ $# -ge 2 ] || { echo "with_x11.sh: --wm needs a window manager" >&2; exit 2; }
        wm_name=$2
        shift 2
        ;;
    --wm=*)
        wm_name=${1#--wm=}
        shift
        ;;
    --screen)
        [ $# -ge 2 ] || { echo "with_x11.sh: --screen needs a size" >&2; exit 2; }
        screen=$2
        shift 2
        ;;
    --screen=*)
        screen=${1#--screen=}
        shift
        ;;
    --)
        shift
        break
        ;;
    *)
        break
        ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: with_x11.sh [--wm openbox|fluxbox|kwin_x11] [--screen WxH] [--] COMMAND [ARGUMENT...]" >&2
    exit 2
fi

xvfb=
bus=
wm=
command_pid=
workdir=$(mktemp -d)

# Stops one process: SIGTERM, a moment's grace, then SIGKILL.
stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null
    for _ in $(seq 40); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.05
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
# In order: the command, then what it ran on, each while the next is still
# there (a window manager whose display goes first may crash on the way out).
cleanup() {
    trap - EXIT INT TERM HUP
    stop "$command_pid"
    stop "$wm"
    stop "$xvfb"
    stop "$bus"
    rm -rf "$workdir"
}
trap cleanup EXIT
# A signal ends the script with the usual 128 + number; the EXIT trap cleans up.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
    echo "with_x11.sh: $*" >&2
    exit 1
}

case $wm_name in
openbox | fluxbox | kwin_x11) ;;
*) fail "unknown window manager '$wm_name' (openbox, fluxbox or kwin_x11)" ;;
esac
command -v "$wm_name" >/dev/null || fail "the window manager $wm_name is not installed"
[[ $screen =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || fail "the screen size '$screen' is not WxH"

# Window names are Japanese: the X tools read and match them in the locale's
# encoding, which a bare machine may leave at plain ASCII.
export LC_ALL=C.UTF-8

# The session bus first: nothing started below may find another one.
unset DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID DBUS_SESSION_BUS_WINDOWID
dbus-daemon --session --nofork --nopidfile --print-address=5 \
    5>"$workdir/bus" >"$workdir/bus.log" 2>&1 &
bus=$!
for _ in $(seq 200); do
    [ -s "$workdir/bus" ] && break
    kill -0 "$bus" 2>/dev/null || break
    sleep 0.05
done
address=$(head -n1 "$workdir/bus" 2>/dev/null)
if [ -z "$address" ]; then
    cat "$workdir/bus.log" >&2
    fail "the session bus did not start (or named no address within 10 s)"
fi
export DBUS_SESSION_BUS_ADDRESS="$address"

# The window manager in its own environment: a scratch home and runtime
# folder, and none of the test's Qt settings (kwin_x11 is a Qt program: the
# test's platform, scale or accessibility switches are not its own).
wmhome="$workdir/home"
mkdir -p "$wmhome" "$workdir/runtime"
chmod 700 "$workdir/runtime"
wm_env=(env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS
        -u QT_AUTO_SCREEN_SCALE_FACTOR -u QT_ENABLE_HIGHDPI_SCALING -u QT_FONT_DPI
        -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON -u QT_ACCESSIBILITY -u QT_XCB_NO_MITSHM
        -u ASAN_OPTIONS -u UBSAN_OPTIONS -u LSAN_OPTIONS -u SESSION_MANAGER
        HOME="$wmhome" XDG_CONFIG_HOME="$wmhome/.config" XDG_DATA_HOME="$wmhome/.local/share"
        XDG_CACHE_HOME="$wmhome/.cache" XDG_STATE_HOME="$wmhome/.local/state"
        XDG_RUNTIME_DIR="$workdir/runtime")

# Starts Xvfb and the window manager on it; true once the manager has taken
# the screen. On failure it says why, with the logs, and leaves neither
# running.
start_desktop() {
    # -noreset: the checks below connect and leave before the window manager
    # has connected, and an X server whose last client leaves resets itself,
    # refusing the connections made meanwhile.
    Xvfb -displayfd 4 -screen 0 "${screen}x24" -nolisten tcp -noreset 4>"$workdir/display" \
        >"$workdir/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 200); do
        [ -s "$workdir/display" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    local display
    display=$(head -n1 "$workdir/display" 2>/dev/null)
    if [ -z "$display" ]; then
        cat "$workdir/xvfb.log" >&2
        echo "with_x11.sh: Xvfb did not start (or named no display within 10 s)" >&2
        stop_desktop
        return 1
    fi
    export DISPLAY=":$display"
    case $wm_name in
    openbox)
        "${wm_env[@]}" openbox --sm-disable >"$workdir/wm.log" 2>&1 &
        ;;
    fluxbox)
        # Its own settings file (the defaults), no toolbar or slit to take
        # screen space from the windows. No wallpaper: the default style's
        # picture needs a program to set it, and without one fluxbox opens a
        # message window of its own (xmessage) that takes the focus.
        mkdir -p "$wmhome/.fluxbox"
        printf '%s\n' 'session.screen0.toolbar.visible: false' 'session.screen0.slit.autoHide: true' \
            "session.styleOverlay: $wmhome/.fluxbox/overlay" >"$wmhome/.fluxbox/init"
        printf '%s\n' 'background: none' >"$wmhome/.fluxbox/overlay"
        "${wm_env[@]}" fluxbox -rc "$wmhome/.fluxbox/init" >"$workdir/wm.log" 2>&1 &
        ;;
    kwin_x11)
        # No compositing (Xvfb has no GL worth using, and a compositor changes
        # nothing the tests look at), no session manager, no desktop services.
        # Its frames are its default decoration, Breeze (kwin-style-breeze):
        # without it kwin draws no frame at all.
        mkdir -p "$wmhome/.config"
        printf '%s\n' '[Compositing]' 'Enabled=false' >"$wmhome/.config/kwinrc"
        # KDE_DEBUG: no crash handler, which would restart it or start a crash
        # report dialog.
        "${wm_env[@]}" KWIN_COMPOSE=N KDE_FULL_SESSION= KDE_DEBUG=1 QT_QPA_PLATFORM=xcb \
            kwin_x11 --replace >"$workdir/wm.log" 2>&1 &
        ;;
    esac
    wm=$!
    # Wait until the window manager has taken the screen; tests of focus,
    # window states and frames mean nothing without it. It has once it names
    # itself on the root window and holds the screen's manager selection.
    for _ in $(seq 400); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            return 0
        fi
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.05
    done
    cat "$workdir/wm.log" >&2
    if kill -0 "$wm" 2>/dev/null; then
        echo "with_x11.sh: the window manager ($wm_name) did not take the screen $DISPLAY within 20 s" >&2
    else
        echo "with_x11.sh: the window manager ($wm_name) ended before it took the screen $DISPLAY" >&2
    fi
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "with_x11.sh: Xvfb ended meanwhile:" >&2
        cat "$workdir/xvfb.log" >&2
    fi
    stop_desktop
    return 1
}

stop_desktop() {
    stop "$wm"
    stop "$xvfb"
    wm=
    xvfb=
}

# The desktop is the test's ground, not what it tests: a start that fails
# is tried again, twice at most. The command itself runs once.
started=
for attempt in 1 2 3; do
    if start_desktop; then
        started=1
        break
    fi
    [ "$attempt" -lt 3 ] && echo "with_x11.sh: starting the desktop again" >&2
done
[ -n "$started" ] || fail "no desktop after three tries"
export KARAMERIO_WM="$wm_name"

# In the background, so that a signal reaches the traps at once rather than
# after the command has ended.
"$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
# A window manager that went away under the command explains its failure.
if ! kill -0 "$wm" 2>/dev/null; then
    wait "$wm"
    echo "with_x11.sh: the window manager ($wm_name) ended during the command (status $?):" >&2
    cat "$workdir/wm.log" >&2
fi
exit $status
