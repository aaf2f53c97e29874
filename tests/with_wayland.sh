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
# one; the command gets it too), and the compositor runs with a scratch home
# (tests/harness_common.sh, which with_x11.sh shares).
set -uo pipefail
script=with_wayland.sh
# shellcheck source-path=SCRIPTDIR source=harness_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/harness_common.sh"
enter_own_world "$@"

compositor=${KARAMERIO_COMPOSITOR:-weston}
parse_options "[--compositor weston|mutter]" --compositor compositor "a compositor" -- "$@"
case $compositor in
weston | mutter) ;;
*)
    echo "$script: unknown compositor '$compositor' (weston or mutter)" >&2
    exit 2
    ;;
esac

compositor_pid=
socket=wayland-karamerio

# Starts the compositor; true once it listens on its socket. On failure it
# says why, with its log, and leaves nothing of it behind.
start_desktop() {
    local log="$workdir/compositor.log"
    case $compositor in
    weston)
        # Its own settings only, none of this machine's or its user's
        # weston.ini; no screen blanking while a slow test runs.
        "${desktop_env[@]}" weston --backend=headless-backend.so --socket="$socket" --no-config \
            --idle-time=0 --width=1024 --height=768 --log="$log" >/dev/null 2>&1 &
        ;;
    mutter)
        # Headless with one virtual monitor, without Xwayland.
        "${desktop_env[@]}" mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
            --wayland-display="$socket" >"$log" 2>&1 &
        ;;
    esac
    compositor_pid=$!
    # Ten seconds for a loaded machine: the socket is there once it listens.
    wait_for "$compositor_pid" 10 test -S "$XDG_RUNTIME_DIR/$socket" && return 0
    echo "$script: $compositor did not start:" >&2
    cat "$log" >&2 2>/dev/null
    stop_desktop
    # A socket left behind would pass for the next start's.
    rm -f "$XDG_RUNTIME_DIR/$socket" "$XDG_RUNTIME_DIR/$socket.lock"
    return 1
}

stop_desktop() {
    stop "$compositor_pid"
    compositor_pid=
}

begin
# The runtime folder first: the session bus, and what it starts, get it too.
export XDG_RUNTIME_DIR="$workdir/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_session_bus
# The compositor in its own environment, with no X display either.
scratch_env "$workdir/home" DISPLAY WAYLAND_DISPLAY
start_with_tries compositor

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

run_command "${command_line[@]}"
exit $?
