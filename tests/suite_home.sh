#!/usr/bin/env bash
# The home the whole suite runs with, as it was before the first test and
# after the last: the CTest fixture suite_home runs this first with
# --record and last with --compare, and every test requires the fixture.
# Every test runs in a scratch home of its own (in_own_world.py); one that
# wrote the suite's home all the same, or a program that finds the home some
# other way, shows here. The presets give the suite a home of its own in the
# build tree (made here), which must stay as it is: empty.
#
#   suite_home.sh --record|--compare LISTING
set -euo pipefail
listing=$2
# Each file and folder below HOME, with its size and time of change.
list_home() {
    find "$HOME" -mindepth 1 -printf '%P %y %s %T@\n' | LC_ALL=C sort
}
case $1 in
--record)
    mkdir -p "$HOME"
    list_home >"$listing"
    ;;
--compare)
    if ! diff "$listing" <(list_home) >&2; then
        echo "suite_home.sh: the suite changed its home, $HOME (above: < before, > after)" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: $0 --record|--compare LISTING" >&2
    exit 2
    ;;
esac
