#!/usr/bin/env bash
# Runs bench_window on a private X server: starts Xvfb on a free display and
# openbox on it, runs the benchmark there, then stops both.
#
#   bench/run_window_bench.sh [BENCH_WINDOW] [bench_window options...]
#
# BENCH_WINDOW defaults to build/bench/bench/bench_window (the "bench" preset);
# the options go to it, e.g. --duration 60 (seconds per interval, the default).
# Also prints the CPU time the X server spent meanwhile, which the window's
# own CPU share does not include.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
binary="$here/../build/bench/bench/bench_window"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    binary="$1"
    shift
fi
if [ ! -x "$binary" ]; then
    echo "no bench_window at $binary; build it with: cmake --preset bench && cmake --build --preset bench" >&2
    exit 2
fi
for tool in Xvfb openbox xdpyinfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing (Debian: xvfb, openbox, x11-utils)" >&2
        exit 2
    fi
done

# A display nobody uses: no lock file and no socket.
display=""
for n in $(seq 90 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
done
if [ -z "$display" ]; then
    echo "no free X display in :90..:199" >&2
    exit 2
fi

xvfb_pid=""
wm_pid=""
cleanup() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT INT TERM

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    if DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then break; fi
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then echo "Xvfb did not start on $display" >&2; exit 1; fi
    sleep 0.05
done
DISPLAY="$display" openbox >/dev/null 2>&1 &
wm_pid=$!
# Openbox announces itself on the root window once it manages it.
for _ in $(seq 100); do
    if DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
    sleep 0.05
done

# CPU ticks of a process so far (user + system), from /proc.
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
xvfb_before=$(cpu_ticks "$xvfb_pid")
started=$(date +%s.%N)

echo "display $display, $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
status=0
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$binary" "$@" || status=$?

xvfb_after=$(cpu_ticks "$xvfb_pid")
ended=$(date +%s.%N)
awk -v t="$(getconf CLK_TCK)" -v a="$xvfb_before" -v b="$xvfb_after" -v s="$started" -v e="$ended" \
    'BEGIN { printf "xvfb_cpu: %.2f %% of one core over the run (%.2f s of %.1f s)\n", 100 * (b - a) / t / (e - s), (b - a) / t, e - s }'
exit "$status"
