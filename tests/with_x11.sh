#!/usr/bin/env bash
# Runs a command on a private Xvfb display with openbox managing its windows
# (without a window manager windows never become active and minimising does
# not iconify). Its status is passed on. Xvfb, openbox and the command are
# stopped however this script ends: the command ending, an error here, or a
# signal (Ctrl+C, a test runner's timeout).
#
# Debian's xvfb-run is not used: it starts no window manager, and it finds a
# free display by probing numbers, which races when tests run in parallel;
# -displayfd lets the server pick one.
set -uo pipefail

xvfb=
wm=
command_pid=
workdir=$(mktemp -d)

cleanup() {
    trap - EXIT INT TERM HUP
    for pid in $command_pid $wm $xvfb; do
        kill "$pid" 2>/dev/null
    done
    # Give them a moment, then make sure.
    for _ in $(seq 20); do
        alive=
        for pid in $command_pid $wm $xvfb; do
            kill -0 "$pid" 2>/dev/null && alive=1
        done
        [ -z "$alive" ] && break
        sleep 0.05
    done
    for pid in $command_pid $wm $xvfb; do
        kill -KILL "$pid" 2>/dev/null
    done
    wait 2>/dev/null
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

# KARAMERIO_XVFB_SCREEN gives another screen size (default 1024x768x24).
Xvfb -displayfd 4 -screen 0 "${KARAMERIO_XVFB_SCREEN:-1024x768x24}" -nolisten tcp 4>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do
    [ -s "$workdir/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
display=$(head -n1 "$workdir/display" 2>/dev/null)
if [ -z "$display" ]; then
    cat "$workdir/xvfb.log" >&2
    fail "Xvfb did not start (or named no display within 10 s)"
fi
export DISPLAY=":$display"
# Window names are Japanese: the X tools read and match them in the locale's
# encoding, which a bare machine may leave at plain ASCII.
export LC_ALL=C.UTF-8

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
wm=$!
# Wait until the window manager has taken the screen; tests of focus, window
# states and frames mean nothing without it.
wm_up=
for _ in $(seq 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        wm_up=1
        break
    fi
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$wm_up" ]; then
    cat "$workdir/openbox.log" >&2
    if kill -0 "$wm" 2>/dev/null; then
        fail "the window manager (openbox) did not take the screen $DISPLAY within 10 s"
    fi
    fail "the window manager (openbox) ended before it took the screen $DISPLAY"
fi

# In the background, so that a signal reaches the traps at once rather than
# after the command has ended.
"$@" &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
exit $status
