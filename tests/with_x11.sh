#!/usr/bin/env bash
# Runs a command on a private Xvfb display with openbox managing its windows
# (without a window manager windows never become active and minimising does
# not iconify). Both are stopped when the command ends; its status is passed on.
set -uo pipefail

xvfb_log=$(mktemp)
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp 4>"$xvfb_log.fd" >"$xvfb_log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do
    [ -s "$xvfb_log.fd" ] && break
    sleep 0.05
done
display=$(head -n1 "$xvfb_log.fd" 2>/dev/null)
if [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$xvfb_log" >&2
    kill "$xvfb" 2>/dev/null
    exit 1
fi
export DISPLAY=":$display"
# Window names are Japanese: the X tools read and match them in the locale's
# encoding, which a bare machine may leave at plain ASCII.
export LC_ALL=C.UTF-8

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# Wait until the window manager has taken the screen.
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

"$@"
status=$?

kill "$wm" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait 2>/dev/null
rm -f "$xvfb_log" "$xvfb_log.fd"
exit $status
