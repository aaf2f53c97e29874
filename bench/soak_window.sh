#!/usr/bin/env bash
# Runs the real program for a long while on a private X server (Xvfb with
# openbox) at its start-up pace of 1 ms a frame, and samples its resident
# memory and CPU time once a second.
#
#   bench/soak_window.sh [SECONDS] [PROGRAM]
#
# SECONDS defaults to 600, PROGRAM to build/bench/app/karamerio (the "bench"
# preset). Prints a summary; the samples go to soak.csv in the current folder.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-600}"
program="${2:-$here/../build/bench/app/karamerio}"
if [ ! -x "$program" ]; then
    echo "no program at $program; build it with: cmake --preset bench && cmake --build --preset bench" >&2
    exit 2
fi

# shellcheck disable=SC2016 # the inner shell expands them
exec "$here/../tests/with_x11.sh" bash -c '
set -euo pipefail
seconds=$1
program=$2
ticks=$(getconf CLK_TCK)
"$program" &
pid=$!
echo "second,rss_kib,cpu_seconds" > soak.csv
for s in $(seq 1 "$seconds"); do
    sleep 1
    rss=$(awk "/^VmRSS:/ {print \$2}" /proc/$pid/status)
    cpu=$(awk -v t="$ticks" "{printf \"%.2f\", (\$14 + \$15) / t}" /proc/$pid/stat)
    echo "$s,$rss,$cpu" >> soak.csv
done
kill -TERM "$pid"
wait "$pid"
status=$?
awk -F, -v seconds="$seconds" -v status="$status" "
    NR == 1 { next }
    \$1 == 60 { rss60 = \$2; cpu60 = \$3 }
    { if (\$2 > peak) peak = \$2; last = \$2; cpu = \$3; n = \$1 }
    END {
        printf \"samples: %d s; exit status after SIGTERM: %d\n\", n, status
        if (n <= 60) {
            printf \"rss at the end: %d KiB, peak: %d KiB (growth and cpu need a run of more than 60 s)\n\", last, peak
            exit
        }
        printf \"rss at 60 s: %d KiB, at the end: %d KiB, peak: %d KiB, growth after the first minute: %d KiB\n\", rss60, last, peak, last - rss60
        printf \"cpu after the first minute: %.1f %% of one core\n\", 100 * (cpu - cpu60) / (n - 60)
    }" soak.csv
' soak "$seconds" "$program"
