#!/usr/bin/env bash
# Measures the window's playback side by side with the least a Qt program
# needs for the same pace (timer_baseline: one precise QTimer, no window) and
# the least one needs to show a change each screen frame (timer_baseline
# --painter: a widget of the face's size repainting one stroke-sized
# rectangle each frame of the screen, the floor of any shown window), in
# one run on a private X server (tests/with_x11.sh: Xvfb with openbox):
# at 1 ms and 10 ms, the window shown and minimised, the machine idle and
# with 15 busy processes that this script starts and stops. Then the jackpot
# history's memory and append cost at 0, 10^5 and 10^6 lines.
#
#   bench/run_window_bench.sh [--duration SECONDS] [--rounds N] [--busy N] [--bin DIR]
#
# Each configuration runs ROUNDS times (default 3) for SECONDS each (default
# 20), the configurations interleaved within a round; the table at the end
# gives the median of the rounds. DIR holds the benchmarks (default
# build/bench/bench, the "bench" preset).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
duration=20
rounds=3
busy=15
bin="$here/../build/bench/bench"
args=("$@")
while [ $# -gt 0 ]; do
    case "$1" in
    --duration) duration="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --busy) busy="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    *) echo "usage: $0 [--duration SECONDS] [--rounds N] [--busy N] [--bin DIR]" >&2; exit 2 ;;
    esac
done

if [ -z "${KARAMERIO_BENCH_ON_X:-}" ]; then
    for program in bench_window timer_baseline history_line_cost; do
        if [ ! -x "$bin/$program" ]; then
            echo "no $program in $bin; build it with: cmake --preset bench && cmake --build --preset bench" >&2
            exit 2
        fi
    done
    for tool in Xvfb openbox xprop pgrep; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is missing (Debian: xvfb, openbox, x11-utils, procps)" >&2
            exit 2
        fi
    done
    export KARAMERIO_BENCH_ON_X=1
    exec "$here/../tests/with_x11.sh" "$0" "${args[@]}"
fi

# On the X server now; with_x11.sh started it and is this script's parent.
xserver=$(pgrep -P "$PPID" -x Xvfb | head -n1 || true)
if [ -z "$xserver" ]; then
    echo "cannot find the Xvfb that tests/with_x11.sh started" >&2
    exit 1
fi

busy_pids=()
stop_busy() {
    if [ ${#busy_pids[@]} -gt 0 ]; then
        kill "${busy_pids[@]}" 2>/dev/null || true
        wait "${busy_pids[@]}" 2>/dev/null || true
    fi
    busy_pids=()
}
trap stop_busy EXIT
# A signal ends the run (the EXIT trap stops the busy loops): carrying on
# after it could start the next configuration's busy loops just before the
# harness kills the script, and leave them spinning.
trap 'exit 130' INT
trap 'exit 143' TERM
start_busy() {
    for _ in $(seq "$busy"); do
        (while :; do :; done) &
        busy_pids+=($!)
    done
}

echo "display $DISPLAY, $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "$rounds rounds of $duration s per configuration; X server pid $xserver"

configurations=(
    "timer_baseline --painter"
    "timer_baseline --interval 1"
    "bench_window --interval 1"
    "bench_window --interval 1 --minimised"
    "timer_baseline --interval 10"
    "bench_window --interval 10"
    "bench_window --interval 10 --minimised"
)
results=$(mktemp)
for load in idle busy; do
    if [ "$load" = busy ]; then
        start_busy
        sleep 1
    fi
    for round in $(seq "$rounds"); do
        for configuration in "${configurations[@]}"; do
            read -r program options <<<"$configuration"
            echo "== $load, round $round: $program $options"
            # shellcheck disable=SC2086 # the options are words
            output=$(QT_QPA_PLATFORM=xcb "$bin/$program" $options --duration "$duration" \
                --xserver "$xserver" 2>/dev/null || true)
            echo "$output" | grep -v '^result:' || true
            echo "$output" | sed -n "s/^result: /load=$load /p" >>"$results"
        done
    done
    stop_busy
done

echo
echo "== medians of $rounds rounds of $duration s"
printf '| load | program | interval | window | frames/s | of the schedule | lost per minute | CPU %% | X server CPU %% | wake-ups/s | repaints/s |\n'
printf '| --- | --- | ---: | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n'
awk '
    function median(list,    n, a, i, j, t) {
        n = split(list, a, " ")
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    {
        for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
        key = f["load"] SUBSEP f["program"] SUBSEP f["interval"] SUBSEP f["minimised"]
        if (!(key in seen)) { seen[key] = 1; order[++count] = key }
        fps[key] = fps[key] " " f["frames_per_s"]; pct[key] = pct[key] " " f["schedule_pct"]
        lost[key] = lost[key] " " f["lost"] * 60 / duration
        cpu[key] = cpu[key] " " f["cpu_pct"]; x[key] = x[key] " " f["xserver_pct"]
        wake[key] = wake[key] " " f["wakeups_per_s"]; rep[key] = rep[key] " " f["repaints_per_s"]
    }
    END {
        for (k = 1; k <= count; ++k) {
            key = order[k]; split(key, p, SUBSEP)
            window = p[2] == "baseline" ? "none" : (p[4] == 1 ? "minimised" : "shown")
            name = p[2] == "baseline" ? "1 QTimer" : (p[2] == "painter" ? "60 Hz painter" : "karamerio")
            printf "| %s | %s | %s ms | %s | %.2f | %.3f %% | %.1f | %.2f | %.2f | %.1f | %.1f |\n",
                p[1], name, p[3], window,
                median(fps[key]), median(pct[key]), median(lost[key]), median(cpu[key]),
                median(x[key]), median(wake[key]), median(rep[key])
        }
    }' duration="$duration" "$results"
rm -f "$results"

echo
echo "== the jackpot history"
QT_QPA_PLATFORM=offscreen "$bin/history_line_cost" 2>/dev/null
