# Sourced by tests/with_x11.sh and tests/with_wayland.sh, which run a command
# on a private desktop (Xvfb with a window manager, or a headless Wayland
# compositor) in a session bus of its own. It holds what the two share; the
# sourcing script sets `script` (its name, for the messages) first, and
# defines start_desktop and stop_desktop (start it, true once it is up, or
# say why not and leave nothing of it running; stop what it started).
#
#   enter_own_world runs the script again inside tests/in_own_world.py,
#                   unless it runs there already
#   parse_options   the options that take a value, `--`, and the command
#   begin           the scratch folder `workdir`, the locale, the traps that
#                   clean up however the script ends
#   wait_for        polls a condition while a process runs
#   stop            stops one process
#   fail            says what went wrong and ends the script with status 1
#   start_session_bus  the private session bus
#   scratch_env     the environment the desktop runs in
#   start_with_tries   starts the desktop, three times at the most
#   run_command     runs the command and gives its status
#
# Not a program of its own: it starts nothing when sourced.
#
# shellcheck shell=bash disable=SC2034,SC2154 # `script` comes from the sourcing script, `command_line` goes to it

# enter_own_world ARGUMENT...: the script, started by hand, runs again with
# its ARGUMENTs in a world of its own, as the test suite starts it: a scratch
# home for the command, and every process it leaves ended, grandchildren
# included (in_own_world.py).
enter_own_world() {
    [ -n "${KARAMERIO_OWN_WORLD:-}" ] && return 0
    exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/in_own_world.py" "$0" "$@"
}

# parse_options SYNOPSIS OPTION VARIABLE WHAT [OPTION VARIABLE WHAT...] -- ARGUMENT...
# Reads the script's arguments: each OPTION, given as `OPTION VALUE` or
# `OPTION=VALUE`, sets VARIABLE; `--` or the first other word starts the
# command, which goes to the array `command_line`. An option without its value
# (it needs WHAT) or no command at all ends the script with status 2.
parse_options() {
    local synopsis=$1
    shift
    local -A variables needs
    while [ "$1" != -- ]; do
        variables[$1]=$2
        needs[$1]=$3
        shift 3
    done
    shift
    local option
    while [ $# -gt 0 ]; do
        option=${1%%=*}
        if [ "$1" = -- ]; then
            shift
            break
        elif [[ $option != --?* ]] || [ -z "${variables[$option]+set}" ]; then
            break
        elif [ "$option" != "$1" ]; then
            printf -v "${variables[$option]}" '%s' "${1#*=}"
            shift
        elif [ $# -ge 2 ]; then
            printf -v "${variables[$option]}" '%s' "$2"
            shift 2
        else
            echo "$script: $option needs ${needs[$option]}" >&2
            exit 2
        fi
    done
    if [ $# -eq 0 ]; then
        echo "usage: $script $synopsis [--] COMMAND [ARGUMENT...]" >&2
        exit 2
    fi
    command_line=("$@")
}

# The pids of the command, the session bus and the folder to remove; the
# desktop's own are the sourcing script's.
command_pid=
bus=
workdir=

# A scratch folder for the logs and the desktop's home, and the traps: the
# EXIT trap stops the command, then the desktop it ran on, then the bus, each
# while the next is still there (a window manager whose display goes first
# may crash on the way out); a signal ends the script with the usual 128 +
# number, through the EXIT trap.
begin() {
    workdir=$(mktemp -d)
    trap cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
    # Window names are Japanese: the X and AT-SPI tools read and match them
    # in the locale's encoding, which a bare machine may leave at plain ASCII.
    export LC_ALL=C.UTF-8
}

# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    trap - EXIT INT TERM HUP
    stop "$command_pid"
    stop_desktop
    stop "$bus"
    rm -rf "$workdir"
}

# wait_for PID SECONDS CONDITION...: true once the command CONDITION is,
# tried every 0.05 s for SECONDS at the most while PID runs.
wait_for() {
    local pid=$1 tries=$(($2 * 20))
    shift 2
    for _ in $(seq "$tries"); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    "$@"
}

# stop PID: SIGTERM, a moment's grace, then SIGKILL; nothing without a PID.
# A process that is gone, not even a zombie, has been reaped by this shell
# already: no wait for it then. Bash may lose the status of a child that ends
# as a signal's trap interrupts it (Ctrl+C reaches Xvfb and this script at
# once), and a wait for that child would never return.
stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null
    for _ in $(seq 40); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.05
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

fail() {
    echo "$script: $*" >&2
    exit 1
}

# The session bus, before anything else starts: nothing started after it
# may find another one. It is private: the machine's own bus is never used,
# and with a bus address set libdbus never autolaunches one (dbus-x11
# installed, no address, and libdbus would start a bus that writes ~/.dbus).
start_session_bus() {
    unset DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID DBUS_SESSION_BUS_WINDOWID
    dbus-daemon --session --nofork --nopidfile --print-address=5 \
        5>"$workdir/bus" >"$workdir/bus.log" 2>&1 &
    bus=$!
    wait_for "$bus" 10 test -s "$workdir/bus"
    local address
    address=$(head -n1 "$workdir/bus" 2>/dev/null)
    if [ -z "$address" ]; then
        cat "$workdir/bus.log" >&2
        fail "the session bus did not start (or named no address within 10 s)"
    fi
    export DBUS_SESSION_BUS_ADDRESS="$address"
}

# scratch_env HOME [VARIABLE...]: sets the array `desktop_env` to an env
# command for the desktop's programs: HOME and the XDG folders in HOME (made
# here), so that their first start writes their settings there and this
# user's settings never change how they behave, and none of the test's Qt or
# sanitizer settings (kwin_x11 is a Qt program: the test's platform, scale
# or accessibility switches are not its own), nor the VARIABLEs.
scratch_env() {
    local home=$1
    shift
    mkdir -p "$home"
    desktop_env=(env)
    local variable
    for variable in QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
        QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY QT_XCB_NO_MITSHM \
        ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS SESSION_MANAGER "$@"; do
        desktop_env+=(-u "$variable")
    done
    # Nor the machine's settings: no system folder of settings
    # (XDG_CONFIG_DIRS, else /etc/xdg: kwinrc, mutter's autostart), and
    # GSettings (mutter's) at their defaults, in memory, not in dconf's
    # databases in /etc and the home.
    mkdir -p "$home/.config-dirs"
    desktop_env+=(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
                  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
                  XDG_CONFIG_DIRS="$home/.config-dirs" GSETTINGS_BACKEND=memory)
}

# start_with_tries WHAT: start_desktop, again after a failure, three times at
# the most; after the third the script ends with status 1. The desktop is
# the test's ground, not what it tests: a start that fails now and then
# under load is no fault of the program. The command itself runs once.
start_with_tries() {
    local attempt
    for attempt in 1 2 3; do
        start_desktop && return 0
        [ "$attempt" -lt 3 ] && echo "$script: starting the $1 again" >&2
    done
    fail "no $1 after three tries"
}

# run_command COMMAND [ARGUMENT...]: its status. In the background, so that
# a signal reaches the traps at once rather than after the command has ended.
run_command() {
    "$@" &
    command_pid=$!
    wait "$command_pid"
    local status=$?
    command_pid=
    return $status
}
