#!/usr/bin/env bash
# Runs a command as a client of a private, headless Weston compositor, in
# the environment a Wayland session gives its programs, with no X display to
# fall back to: Qt then picks its Wayland platform by itself. The
# compositor and its runtime folder go away however the command ends (the
# trap also covers the runner's SIGTERM on a time-out); the command's status
# is passed on.
set -uo pipefail

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null
        wait "$weston_pid" 2>/dev/null
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

export XDG_RUNTIME_DIR="$runtime"
socket=wayland-karamerio
# Its own settings only, none of this machine's or its user's weston.ini;
# no screen blanking while a slow test runs.
weston --backend=headless-backend.so --socket="$socket" --no-config --idle-time=0 \
    --width=1024 --height=768 --log="$runtime/weston.log" >/dev/null 2>&1 &
weston_pid=$!
# Ten seconds for a loaded machine: the socket is there once it listens.
for _ in $(seq 200); do
    [ -S "$runtime/$socket" ] && break
    if ! kill -0 "$weston_pid" 2>/dev/null; then
        break
    fi
    sleep 0.05
done
if [ ! -S "$runtime/$socket" ]; then
    echo "weston did not start:" >&2
    cat "$runtime/weston.log" >&2 2>/dev/null
    exit 1
fi

export WAYLAND_DISPLAY="$socket"
export XDG_SESSION_TYPE=wayland
unset DISPLAY QT_QPA_PLATFORM
# In the sanitizer build: Qt's Wayland platform leaves objects to the
# process's end that tests/lsan.supp names by function, and only slow
# unwinding sees those frames inside the system's libraries.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
fi
# Window names are Japanese; a bare machine may leave the locale at ASCII.
export LC_ALL=C.UTF-8

"$@"
