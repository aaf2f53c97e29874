#!/usr/bin/python3
"""The program in a Wayland session, as a screen reader follows it.

Starts the program given as the only argument as a Wayland session starts
it (run it under tests/with_wayland.sh, which provides a headless compositor
and no X display, and under dbus-run-session for the accessibility bus): Qt
picks its Wayland platform by itself, and with no X display the program
runs natively or not at all. It drives
it over AT-SPI alone, as tests/accessibility/screen_reader.py does under
X11: the window has its fixed size, the machine plays, each dialog freezes it and closing the dialog lets
it play on, 終了 ends the program with status 0. A second run ends on
SIGTERM with status 0, once while playing and once with a dialog open, as
when the session ends. Anything the program writes to its error output is a
failure: Qt warns there when the program asks Wayland for what a client may
not do (place or activate a window).

Prints one line per failure and exits non-zero if there was any.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                "accessibility"))
import screen_reader as sr  # noqa: E402  (its helpers: one reader, two sessions)

from gi.repository import Atspi, GLib  # noqa: E402

# How long a frozen machine is watched: long enough for several games at
# the default speed, had it gone on playing.
FROZEN_WATCH = 0.5


def start(program_path, log):
    if os.environ.get("XDG_SESSION_TYPE") != "wayland" or not os.environ.get("WAYLAND_DISPLAY"):
        raise sr.Abort("not in a Wayland session (run under tests/with_wayland.sh)")
    if "DISPLAY" in os.environ or "QT_QPA_PLATFORM" in os.environ:
        raise sr.Abort("an X display or a Qt platform is set: the program could run elsewhere")
    try:
        return subprocess.Popen([program_path], stdout=log, stderr=subprocess.STDOUT)
    except OSError as error:
        raise sr.Abort("the program did not start: %s" % error)


def stop(program):
    if program.poll() is None:
        program.send_signal(signal.SIGKILL)
        program.wait()


def playing(program):
    """The program's main window and counters, once it counts games."""
    app = sr.find_application(program)
    frame = sr.wait_for("the main window", lambda: sr.main_frame(app), program=program)
    sr.check(sr.fresh_name(frame) == sr.TITLE, "the main window is named %r" % frame.get_name())
    # The compositor decides where the window goes, the program its size:
    # the client area, 562 x 145 below the menu bar.
    extents = frame.get_extents(Atspi.CoordType.WINDOW)
    sr.check(extents.width == 562 and 145 < extents.height < 145 + 60,
             "the main window is %d x %d" % (extents.width, extents.height))
    counters = sr.counter_labels(frame)
    first = sr.wait_for("the games counter to count a game",
                        lambda: (sr.games(counters) or 0) > 0 and sr.games(counters),
                        program=program)
    sr.wait_for("the games counter to go on from %d" % first,
                lambda: (sr.games(counters) or 0) > first, program=program)
    return app, frame, counters


def frozen_while_open(sender, app, command, title, button, counters, program):
    """Opens a dialog from the menu, sees the machine stand still behind it,
    closes it with `button` and sees the machine play on."""
    sender.send(*command)
    dlg = sr.dialog(app, title, program)
    before = sr.games(counters)
    time.sleep(FROZEN_WATCH)
    sr.check(sr.games(counters) == before, "the machine played on behind \"%s\" (%s, then %s)"
             % (title, before, sr.games(counters)))
    sr.press_button(dlg, button)
    sr.wait_dialog_closed(app, title, program)
    sr.wait_for("the machine to play again after \"%s\" closed" % title,
                lambda: (sr.games(counters) or 0) > before, program=program)


# Qt 6.4's Wayland client (Debian 12's) races its frame-event thread against
# the main thread while windows are destroyed: once in some dozens of exits,
# most often in the sanitizer build, libwayland aborts the process on its way
# out with this assertion. Later Qt mends it. It is no fault of the
# program's, so a run that ends so is noted, not failed; any other ending,
# or any other output, still fails.
QT_WAYLAND_EXIT_RACE = "wl_proxy_unref: Assertion `proxy->refcount > 0' failed."


def log_text(log):
    log.seek(0)
    return log.read().decode("utf-8", "replace").strip()


def ended_quietly_with(program, status, log, what):
    """The program ends with `status` after `what`, writing nothing."""
    try:
        code = program.wait(sr.EXIT_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise sr.Abort("the program did not end within %.0f s of %s" % (sr.EXIT_TIMEOUT, what))
    text = log_text(log)
    if code == -signal.SIGABRT and QT_WAYLAND_EXIT_RACE in text:
        sr.note("Qt's Wayland client aborted on its way out after %s (its own race, see "
                "QT_WAYLAND_EXIT_RACE)" % what)
        return
    sr.check(code == status, "the program ended with status %d after %s" % (code, what))
    sr.check(text == "", "the program wrote to its output (%s):\n%s" % (what, text))


def menu_run(program_path, sender):
    with tempfile.TemporaryFile() as log:
        program = start(program_path, log)
        try:
            app, frame, counters = playing(program)
            commands = sr.menu_commands(frame)
            frozen_while_open(sender, app, commands["設定"], sr.SETTINGS_TITLE,
                              sr.CANCEL_BUTTON, counters, program)
            frozen_while_open(sender, app, commands["ﾍﾙﾌﾟ"], sr.MESSAGE_TITLE,
                              sr.CONFIRM_BUTTON, counters, program)
            sr.note("played %d games; both dialogs froze the machine" % sr.games(counters))
            sender.send(*commands["終了"])
            ended_quietly_with(program, 0, log, "終了")
        finally:
            stop(program)


def sigterm_run(program_path, sender, with_dialog):
    what = "SIGTERM with the settings dialog open" if with_dialog else "SIGTERM"
    with tempfile.TemporaryFile() as log:
        program = start(program_path, log)
        try:
            app, frame, counters = playing(program)
            if with_dialog:
                sender.send(*sr.menu_commands(frame)["設定"])
                sr.dialog(app, sr.SETTINGS_TITLE, program)
            program.send_signal(signal.SIGTERM)
            ended_quietly_with(program, 0, log, what)
        finally:
            stop(program)


def main():
    if len(sys.argv) != 2:
        print("usage: %s PROGRAM" % sys.argv[0], file=sys.stderr)
        return 2
    program_path = sys.argv[1]
    try:
        sr.require(os.access(program_path, os.X_OK), "no program to run at %s" % program_path)
        Atspi.set_timeout(int(sr.STEP_TIMEOUT * 1000), int(sr.START_TIMEOUT * 1000))
        sender = sr.ActionSender()
        menu_run(program_path, sender)
        sigterm_run(program_path, sender, with_dialog=False)
        sigterm_run(program_path, sender, with_dialog=True)
    except sr.Abort as error:
        sr.fail(str(error))
    except GLib.Error as error:
        sr.fail("AT-SPI error: %s" % error.message)
    if sr.failures:
        print("%d failure(s)" % len(sr.failures), flush=True)
        return 1
    print("all checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
