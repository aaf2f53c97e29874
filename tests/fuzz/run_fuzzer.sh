#!/bin/sh
# run_fuzzer.sh FUZZER CORPUS RUNS: RUNS inputs from a fixed seed, the new
# ones kept in a scratch folder that goes when it ends (the committed corpus
# is only read). A finding fails the test and is kept beside the fuzzer as
# crash-<hash>, to be read again with FUZZER crash-<hash>.
set -eu
fuzzer=$1
corpus=$2
runs=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/new"
if "$fuzzer" -runs="$runs" -seed=1 -print_final_stats=1 \
    -artifact_prefix="$(dirname "$fuzzer")/" "$scratch/new" "$corpus" >"$scratch/log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$scratch/log"
    exit 0
fi
cat "$scratch/log"
exit 1
