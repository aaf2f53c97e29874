#!/usr/bin/env bash
# Runs a command as a client of a private, headless Wayland compositor, in
# the environment a Wayland session gives its programs, with no X display to
# fall back to: Qt then picks its Wayland platform by itself. The
# compositor, its session bus and its runtime folder go away however the
# command ends (the trap also covers the runner's SIGTERM on a time-out);
# the command's status is passed on.
#
#   with_wayland.sh [--compositor weston|mutter] [--] COMMAND [ARGUMENT...]
#
# The compositor is Weston unless --compositor or KARAMERIO_COMPOSITOR names
# GNOME's mutter, run headless with one virtual monitor; the command finds
# its name in KARAMERIO_COMPOSITOR. The session bus is private (mutter needs
# one; the command gets it too), and the compositor runs with a scratch home.
set -uo pipefail

compositor=${KARAMERIO_COMPOSITOR:-weston}
while [ $# -gt 0 ]; do
    case $1 in
    --compositor)
        [ $# -ge 2 ] || { echo "with_wayland.sh: --compositor needs a compositor" >&2; exit 2; }
        compositor=$2
        shift 2
        ;;
    --compositor=*)
        compositor=${1#--compositor=}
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
    echo "usage: with_wayland.sh [--compositor weston|mutter] [--] COMMAND [ARGUMENT...]" >&2
    exit 2
fi
case $compositor in
weston | mutter) ;;
*)
    echo "with_wayland.sh: unknown compositor '$compositor' (weston or mutter)" >&2
    exit 2
    ;;
esac

runtime=$(mktemp -d)
chmod 700 "$runtime"
compositor_pid=
bus=
command_pid=
cleanup() {
    trap - EXIT INT TERM HUP
    for pid in $command_pid $compositor_pid $bus; do
        kill "$pid" 2>/dev/null
    done
    for _ in $(seq 40); do
        alive=
        for pid in $command_pid $compositor_pid $bus; do
            kill -0 "$pid" 2>/dev/null && alive=1
        done
        [ -z "$alive" ] && break
        sleep 0.05
    done
    for pid in $command_pid $compositor_pid $bus; do
        kill -KILL "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Window names are Japanese; a bare machine may leave the locale at ASCII.
export LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR="$runtime/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

unset DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID DBUS_SESSION_BUS_WINDOWID
dbus-daemon --session --nofork --nopidfile --print-address=5 \
    5>"$runtime/bus" >"$runtime/bus.log" 2>&1 &
bus=$!
for _ in $(seq 200); do
    [ -s "$runtime/bus" ] && break
    kill -0 "$bus" 2>/dev/null || break
    sleep 0.05
done
address=$(head -n1 "$runtime/bus" 2>/dev/null)
if [ -z "$address" ]; then
    cat "$runtime/bus.log" >&2
    echo "with_wayland.sh: the session bus did not start" >&2
    exit 1
fi
export DBUS_SESSION_BUS_ADDRESS="$address"

# The compositor in its own environment: a scratch home, no X display, and
# none of the test's Qt or sanitizer settings.
home="$runtime/home"
mkdir -p "$home"
compositor_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR
                -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON -u ASAN_OPTIONS -u UBSAN_OPTIONS
                -u LSAN_OPTIONS HOME="$home" XDG_CONFIG_HOME="$home/.config"
                XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
                XDG_STATE_HOME="$home/.local/state")
socket=wayland-karamerio
log="$runtime/compositor.log"
case $compositor in
weston)
    # Its own settings only, none of this machine's or its user's weston.ini;
    # no screen blanking while a slow test runs.
    "${compositor_env[@]}" weston --backend=headless-backend.so --socket="$socket" --no-config \
        --idle-time=0 --width=1024 --height=768 --log="$log" >/dev/null 2>&1 &
    ;;
mutter)
    # Headless with one virtual monitor, without Xwayland.
    "${compositor_env[@]}" mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
        --wayland-display="$socket" >"$log" 2>&1 &
    ;;
esac
compositor_pid=$!
# Ten seconds for a loaded machine: the socket is there once it listens.
for _ in $(seq 200); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    kill -0 "$compositor_pid" 2>/dev/null || break
    sleep 0.05
done
if [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; then
    echo "with_wayland.sh: $compositor did not start:" >&2
    cat "$log" >&2 2>/dev/null
    exit 1
fi

export WAYLAND_DISPLAY="$socket"
export XDG_SESSION_TYPE=wayland
export KARAMERIO_COMPOSITOR="$compositor"
unset DISPLAY QT_QPA_PLATFORM
# In the sanitizer build: Qt's Wayland platform leaves objects to the
# process's end that tests/lsan.supp names by function, and only slow
# unwinding sees those frames inside the system's libraries.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
fi

# In the background, so that a signal reaches the traps at once.
"$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
exit $status
