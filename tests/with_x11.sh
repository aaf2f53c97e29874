#!/usr/bin/env bash
# Runs a command on a private Xvfb display with a window manager managing its
# windows (without one windows never become active and minimising does not
# iconify), in a session bus of its own. Its status is passed on. Xvfb, the
# bus, the window manager and the command are stopped however this script
# ends: the command ending, an error here, or a signal (Ctrl+C, a test
# runner's timeout).
#
#   with_x11.sh [--wm openbox|fluxbox|kwin_x11] [--screen WxH] [--] COMMAND [ARGUMENT...]
#
# The window manager is openbox unless --wm or KARAMERIO_WM names another;
# the screen is 1024 x 768 unless --screen or KARAMERIO_SCREEN says otherwise
# (a window at twice the scale needs a larger one). The command finds the
# manager's name in KARAMERIO_WM.
#
# Debian's xvfb-run is not used: it starts no window manager, and it finds a
# free display by probing numbers, which races when tests run in parallel;
# -displayfd lets the server pick one.
#
# The session bus is private, and the window manager runs with a scratch
# home (tests/harness_common.sh, which with_wayland.sh shares, says why). The
# desktop must hold no window before the command starts, nor after it ends:
# a stray window there is named, and fails the test.
set -uo pipefail
script=with_x11.sh
# shellcheck source-path=SCRIPTDIR source=harness_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/harness_common.sh"
enter_own_world "$@"

wm_name=${KARAMERIO_WM:-openbox}
screen=${KARAMERIO_SCREEN:-1024x768}
parse_options "[--wm openbox|fluxbox|kwin_x11] [--screen WxH]" \
    --wm wm_name "a window manager" --screen screen "a size" -- "$@"

case $wm_name in
openbox | fluxbox | kwin_x11) ;;
*) fail "unknown window manager '$wm_name' (openbox, fluxbox or kwin_x11)" ;;
esac
command -v "$wm_name" >/dev/null || fail "the window manager $wm_name is not installed"
[[ $screen =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || fail "the screen size '$screen' is not WxH"

xvfb=
wm=

# Starts Xvfb and the window manager on it; true once the manager has taken
# the screen. On failure it says why, with the logs, and leaves neither
# running.
start_desktop() {
    # -noreset: the checks below connect and leave before the window manager
    # has connected, and an X server whose last client leaves resets itself,
    # refusing the connections made meanwhile.
    Xvfb -displayfd 4 -screen 0 "${screen}x24" -nolisten tcp -noreset 4>"$workdir/display" \
        >"$workdir/xvfb.log" 2>&1 &
    xvfb=$!
    wait_for "$xvfb" 10 test -s "$workdir/display"
    local display
    display=$(head -n1 "$workdir/display" 2>/dev/null)
    if [ -z "$display" ]; then
        cat "$workdir/xvfb.log" >&2
        echo "$script: Xvfb did not start (or named no display within 10 s)" >&2
        stop_desktop
        return 1
    fi
    export DISPLAY=":$display"
    case $wm_name in
    openbox)
        # Its own settings, none of this machine's (/etc/xdg/openbox): those
        # the tests lean on, as openbox's own defaults have them, its
        # Clearlooks frames, and a click that focuses and raises a window.
        local rc="$wmhome/openbox-rc.xml" button
        {
            echo '<?xml version="1.0" encoding="UTF-8"?>'
            echo '<openbox_config xmlns="http://openbox.org/3.4/rc">'
            echo '<focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>'
            echo '<placement><policy>Smart</policy><center>yes</center></placement>'
            echo '<theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>'
            echo '<mouse><context name="Client">'
            for button in Left Middle Right; do
                echo "<mousebind button=\"$button\" action=\"Press\">"
                echo '<action name="Focus"/><action name="Raise"/></mousebind>'
            done
            echo '</context></mouse>'
            echo '</openbox_config>'
        } >"$rc"
        "${desktop_env[@]}" openbox --sm-disable --config-file "$rc" >"$workdir/wm.log" 2>&1 &
        ;;
    fluxbox)
        # Its own files, none of this machine's (fluxbox copies the missing
        # ones from /etc/X11/fluxbox into its home): the settings, no
        # toolbar or slit to take screen space from the windows, its built-in
        # style with no wallpaper, no keys, menus or window rules. fluxbox
        # runs `fbsetbg -z` at every start whatever its style says; fbsetbg
        # tries whichever wallpaper program is installed, and without one
        # opens a message window (xmessage) that takes the focus. It finds a
        # stub first on its PATH that sets nothing.
        local files="$wmhome/.fluxbox" stubs="$workdir/stubs"
        mkdir -p "$files" "$stubs"
        printf '%s\n' 'session.screen0.toolbar.visible: false' 'session.screen0.slit.autoHide: true' \
            "session.styleFile: $files/style" "session.styleOverlay: $files/overlay" \
            "session.keyFile: $files/keys" "session.appsFile: $files/apps" \
            "session.menuFile: $files/menu" "session.screen0.windowMenu: $files/windowmenu" \
            >"$files/init"
        printf '%s\n' 'background: none' >"$files/style"
        touch "$files/overlay" "$files/keys" "$files/apps" "$files/menu" "$files/windowmenu"
        printf '%s\n' '#!/bin/sh' 'exit 0' >"$stubs/fbsetbg"
        chmod +x "$stubs/fbsetbg"
        "${desktop_env[@]}" PATH="$stubs:$PATH" fluxbox -rc "$files/init" >"$workdir/wm.log" 2>&1 &
        ;;
    kwin_x11)
        # No compositing (Xvfb has no GL worth using, and a compositor changes
        # nothing the tests look at), no session manager, no desktop services.
        # Its frames are its default decoration, Breeze (kwin-style-breeze):
        # without it kwin draws no frame at all.
        mkdir -p "$wmhome/.config"
        printf '%s\n' '[Compositing]' 'Enabled=false' >"$wmhome/.config/kwinrc"
        # KDE_DEBUG: no crash handler, which would restart it or start a crash
        # report dialog.
        "${desktop_env[@]}" KWIN_COMPOSE=N KDE_FULL_SESSION= KDE_DEBUG=1 QT_QPA_PLATFORM=xcb \
            kwin_x11 --replace >"$workdir/wm.log" 2>&1 &
        ;;
    esac
    wm=$!
    # Wait until the window manager has taken the screen; tests of focus,
    # window states and frames mean nothing without it. It has once it names
    # itself on the root window and holds the screen's manager selection.
    wait_for "$wm" 20 wm_took_screen && return 0
    cat "$workdir/wm.log" >&2
    if kill -0 "$wm" 2>/dev/null; then
        echo "$script: the window manager ($wm_name) did not take the screen $DISPLAY within 20 s" >&2
    else
        echo "$script: the window manager ($wm_name) ended before it took the screen $DISPLAY" >&2
    fi
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "$script: Xvfb ended meanwhile:" >&2
        cat "$workdir/xvfb.log" >&2
    fi
    stop_desktop
    return 1
}

# shellcheck disable=SC2317 # run by wait_for
wm_took_screen() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The windows the window manager manages (_NET_CLIENT_LIST), one id a line;
# none before the first client.
client_windows() {
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'
}

# shellcheck disable=SC2317 # run by wait_for
no_client_windows() {
    [ -z "$(client_windows)" ]
}

# stray_windows WHEN: the desktop holds no window of anyone's but the
# command's, and the command is not running: true if it holds none, else it
# names each one (its WM_CLASS and WM_NAME) and gives false. Windows closing
# as a command ends leave the list a moment later: two seconds for them.
stray_windows() {
    wait_for "$wm" 2 no_client_windows && return 0
    local id
    for id in $(client_windows); do
        echo "$script: a window is on the desktop $1: $id," \
            "$(xprop -id "$id" WM_CLASS WM_NAME 2>&1 | tr '\n' ' ')" >&2
    done
    return 1
}

stop_desktop() {
    stop "$wm"
    stop "$xvfb"
    wm=
    xvfb=
}

begin
start_session_bus
# The window manager in its own environment, with a runtime folder of its
# own too.
wmhome="$workdir/home"
scratch_env "$wmhome"
mkdir -m 700 "$workdir/runtime"
desktop_env+=(XDG_RUNTIME_DIR="$workdir/runtime")

start_with_tries desktop
export KARAMERIO_WM="$wm_name"

# A window there before the command starts (a message of the window
# manager's, a program left by someone else) would take the focus or the
# screen space the tests look at: the test is not run.
stray_windows "before the command started" || fail "the desktop is not the test's own"

run_command "${command_line[@]}"
status=$?
# One that comes later, or outlives the command, was in its way too.
if ! stray_windows "after the command ended" && [ "$status" -eq 0 ]; then
    status=1
fi
# A window manager that went away under the command explains its failure.
if ! kill -0 "$wm" 2>/dev/null; then
    wait "$wm"
    echo "$script: the window manager ($wm_name) ended during the command (status $?):" >&2
    cat "$workdir/wm.log" >&2
fi
exit $status
