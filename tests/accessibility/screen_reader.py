#!/usr/bin/python3
"""Follows the running program the way a screen reader does, over AT-SPI.

Starts the program given as the only argument, finds it on the accessibility
bus and reads and drives it through the accessibility interfaces alone: the
menu commands, the counters with their captions, the jackpot history, the
settings dialog with its sliders and buttons, the message dialog, presses of
the menu commands sent back to back, and at last the quit command, after which the program must end with status 0.

Needs an X display, a session bus with the accessibility bus on it (run it
under dbus-run-session) and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Prints one
line per failure and exits non-zero if there was any.
"""

import os
import re
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

# How long each wait may take. A sanitizer build starts and runs slower; the
# sum of the waits stays well inside the test's timeout, so that a stuck step
# is reported here rather than by the test runner killing us.
START_TIMEOUT = 30.0
STEP_TIMEOUT = 10.0
EXIT_TIMEOUT = 20.0
# Waiting for a jackpot with the probability at its least, 1/20: some 250
# games at full speed, so the chance of no jackpot in that time is ~1e-5.
JACKPOT_TIMEOUT = 50.0
POLL = 0.05

TITLE = "カラメリオ"
SETTINGS_TITLE = "カラメリオの設定"
MESSAGE_TITLE = "カラメリオから一言"
MENU_COMMANDS = ("終了", "設定", "ﾍﾙﾌﾟ", "ﾃﾞｰﾀ")
COUNTER_CAPTIONS = ("総回転数", "当たり回数", "リーチ回数", "持ち玉", "収支", "はまり回数")
HISTORY_LINE = re.compile(r"^\[No[ 0-9]{3} \][ 0-9]{5}   ([0-9])\1\1$")
# A counter's text: a sign place (blank or minus) and the digits.
NUMBER = re.compile(r"^[ -][0-9]+$")
DRUMS_NAME = "図柄"
# What the drums stand on, and the jackpot when they stand on one digit. The
# strip has an H and an F between its digits, where a miss may stop a drum.
DRUMS = re.compile(r"^左 ([0-9HF]) 中 ([0-9HF]) 右 ([0-9HF])( 大当たり)?$")

# The settings dialog at its first opening: caption, readout, slider value.
SETTINGS_ROWS = (
    ("大当たり確率", "1/ 240", 240),
    ("リーチ発生確率", "1/ 5", 5),
    ("回転効率", " 18.5", 18),  # the slider holds the rounded value
    ("コンピュータ速度", " 10", 10),
)
SET_BUTTON = "設\u3000定"
CANCEL_BUTTON = "ｷｬﾝｾﾙ"
CONFIRM_BUTTON = "確\u3000認"
MESSAGE_TEXTS = (
    "カラメリオ",
    "ＭＯＲＩＸ似シリーズ第３段をお届けいたします。",
    "昔の機械なのでつまんないかもしれませんが、パチンコライブラリの末席に加えていただければ"
    "大変うれしいです。",
    "メール等で「今後はどんな機種を・・」とよく聞かれますが、私はこういうのを作るプロではない"
    "のでお約束はできません",
    "でも根っからの、パチ好き、パソ好きですから多分もう１、２本は作ると思います(今回みたいに"
    "簡単だと何本でも作れるけど・・・)",
)

failures = []


class Abort(Exception):
    """A failure after which the remaining steps cannot run."""


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def check(condition, message):
    if not condition:
        fail(message)
    return condition


def require(condition, message):
    if not condition:
        raise Abort(message)


def note(message):
    print("-- " + message, flush=True)


def wait_for(what, probe, timeout=STEP_TIMEOUT, program=None):
    """Polls probe() until it returns something true and returns that; aborts
    with a message naming `what` on the timeout or if the program ends."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        if program is not None and program.poll() is not None:
            raise Abort("the program ended with status %d while waiting for %s"
                        % (program.returncode, what))
        try:
            result = probe()
            if result:
                return result
        except GLib.Error as error:  # an object went away while we read it
            last_error = error
        if time.monotonic() >= deadline:
            detail = " (last error: %s)" % last_error.message if last_error else ""
            raise Abort("timed out after %.0f s waiting for %s%s" % (timeout, what, detail))
        time.sleep(POLL)


def children(accessible):
    # Read fresh from the program, not from libatspi's cache: we run no main
    # loop, so the change events that would refresh it are never processed.
    accessible.clear_cache()
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def descendants(accessible, role):
    found = []
    for child in children(accessible):
        if child is None:
            continue
        if child.get_role() == role:
            found.append(child)
        found.extend(descendants(child, role))
    return found


def fresh_name(accessible):
    accessible.clear_cache()
    return accessible.get_name()


def fresh_description(accessible):
    accessible.clear_cache()
    return accessible.get_description()


def named_descendant(accessible, name):
    for child in children(accessible):
        if child is None:
            continue
        if child.get_name() == name:
            return child
        found = named_descendant(child, name)
        if found is not None:
            return found
    return None


def check_drums(drums):
    """The drums' description: three glyphs, the jackpot said when all three
    are one digit. Returns its match."""
    text = fresh_description(drums)
    match = DRUMS.match(text)
    if check(match, "the drums are described as %r" % text) and match.group(4):
        check(len(set(match.group(1, 2, 3))) == 1 and match.group(1).isdigit(),
              "the drums' description %r tells a jackpot on different digits" % text)
    return match


def action_index(accessible, name):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return i
    return None


class ActionSender:
    """Sends an action's DoAction call without waiting for its reply.

    A menu command that opens a modal dialog runs the dialog's event loop
    inside the call, so the program answers only once the dialog is closed;
    a client that waited for the answer could not read the dialog meanwhile.
    """

    def __init__(self):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                  "GetAddress", None, GLib.VariantType("(s)"),
                                  Gio.DBusCallFlags.NONE, 5000, None)
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.bus = Gio.DBusConnection.new_for_address_sync(reply.unpack()[0], flags, None, None)

    def send(self, accessible, index):
        self.bus.call(accessible.app.bus_name, accessible.path, "org.a11y.atspi.Action",
                      "DoAction", GLib.Variant("(i)", (index,)), None,
                      Gio.DBusCallFlags.NO_AUTO_START, -1, None, None, None)
        self.bus.flush_sync(None)

    def round_trip(self, accessible):
        """Reads a property over the connection the presses went on: the
        program handles one connection's calls in order, so once this answer
        is back every press sent before it has been handled."""
        self.bus.call_sync(accessible.app.bus_name, accessible.path,
                           "org.freedesktop.DBus.Properties", "Get",
                           GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")),
                           None, Gio.DBusCallFlags.NO_AUTO_START, int(STEP_TIMEOUT * 1000), None)


def find_application(program):
    desktop = pyatspi.Registry.getDesktop(0)

    def probe():
        for app in children(desktop):
            try:
                if app is not None and app.get_process_id() == program.pid:
                    return app
            except GLib.Error:
                pass  # an application that has just left the bus
        return None

    return wait_for("the program on the accessibility bus", probe, START_TIMEOUT, program)


def main_frame(app):
    frames = [c for c in children(app) if c is not None and c.get_role() == pyatspi.ROLE_FRAME]
    require(len(frames) == 1, "expected one main window, found %d frames" % len(frames))
    return frames[0]


def dialog(app, title, program):
    def probe():
        for child in children(app):
            if child is not None and child.get_role() == pyatspi.ROLE_DIALOG \
                    and child.get_name() == title:
                return child
        return None

    return wait_for("the dialog \"%s\"" % title, probe, program=program)


def wait_dialog_closed(app, title, program):
    def probe():
        return not any(c is not None and c.get_role() == pyatspi.ROLE_DIALOG
                       and c.get_name() == title for c in children(app))

    wait_for("the dialog \"%s\" to close" % title, probe, program=program)


def press_button(dlg, name):
    buttons = [b for b in descendants(dlg, pyatspi.ROLE_PUSH_BUTTON) if b.get_name() == name]
    require(len(buttons) == 1, "the dialog \"%s\" has no button \"%s\" (buttons: %s)" % (
        dlg.get_name(), name,
        [b.get_name() for b in descendants(dlg, pyatspi.ROLE_PUSH_BUTTON)]))
    index = action_index(buttons[0], "Press")
    require(index is not None, "the button \"%s\" offers no Press action" % name)
    require(buttons[0].queryAction().doAction(index),
            "the button \"%s\" refused its Press action" % name)


# ---- the main window


def menu_commands(frame):
    items = {item.get_name(): item for item in descendants(frame, pyatspi.ROLE_MENU_ITEM)}
    commands = {}
    for name in MENU_COMMANDS:
        require(name in items, "no menu command \"%s\" (menu items: %s)" % (name, list(items)))
        index = action_index(items[name], "Press")
        require(index is not None, "the menu command \"%s\" offers no Press action" % name)
        commands[name] = (items[name], index)
    return commands


def counter_labels(frame):
    """The six counters as (caption, caption label, value label)."""
    labels = descendants(frame, pyatspi.ROLE_LABEL)
    counters = []
    for caption in COUNTER_CAPTIONS:
        captions = [l for l in labels if l.get_name() == caption]
        values = [l for l in labels if l.get_description() == caption and l.get_name() != caption]
        require(len(captions) == 1, "no label with the caption \"%s\"" % caption)
        require(len(values) == 1,
                "no value label described by its caption \"%s\" (labels: %s)" % (
                    caption, [(l.get_name(), l.get_description()) for l in labels]))
        counters.append((caption, captions[0], values[0]))
    return counters


def read_counters(counters):
    return {caption: fresh_name(value) for caption, _, value in counters}


def games(counters):
    text = fresh_name(counters[0][2])
    return int(text) if NUMBER.match(text) else None


def history_list(frame):
    lists = descendants(frame, pyatspi.ROLE_LIST)
    require(len(lists) == 1, "expected one list (the jackpot history), found %d" % len(lists))
    return lists[0]


def read_history(history):
    """Every line of the list, read while its length stays the same."""
    for _ in range(20):
        count = len(children(history))
        items = children(history)[:count]
        lines = [item.get_name() for item in items]
        roles = [item.get_role() for item in items]
        if len(children(history)) == count:
            check(all(role == pyatspi.ROLE_LIST_ITEM for role in roles),
                  "history entries that are not list items: %s" % roles)
            return lines
    raise Abort("the history list kept changing its length while it was read")


def check_history(lines):
    for number, line in enumerate(lines, start=1):
        if check(HISTORY_LINE.match(line), "history line %d reads %r" % (number, line)):
            check(int(line[3:6]) == number,
                  "history line %d is numbered %s: %r" % (number, line[3:6].strip(), line))


def check_main_window(frame, program):
    check(fresh_name(frame) == TITLE, "the main window is named %r" % frame.get_name())
    counters = counter_labels(frame)

    # After a moment of play the games counter shows a number above zero.
    first = wait_for("the games counter to count a game",
                     lambda: (games(counters) or 0) > 0 and games(counters), program=program)
    values = read_counters(counters)
    for caption, text in values.items():
        check(NUMBER.match(text), "the counter %s reads %r, not a number" % (caption, text))
    note("counters: " + ", ".join("%s=%r" % item for item in values.items()))

    # It goes on counting: two more changes, each to a larger count.
    second = wait_for("the games counter to go on from %d" % first,
                      lambda: (games(counters) or 0) > first and games(counters),
                      program=program)
    wait_for("the games counter to go on from %d" % second,
             lambda: (games(counters) or 0) > second, program=program)

    drums = named_descendant(frame, DRUMS_NAME)
    require(drums is not None, "no drums named %r in the main window" % DRUMS_NAME)
    check_drums(drums)
    note("drums: %r" % fresh_description(drums))

    history = history_list(frame)
    check(history.get_name() != "", "the jackpot history list has no name")
    lines = read_history(history)
    check_history(lines)
    note("history list %r with %d lines" % (history.get_name(), len(lines)))
    return counters, history, drums


# ---- the dialogs


def check_settings_dialog(dlg, counters):
    texts = [l.get_name() for l in descendants(dlg, pyatspi.ROLE_LABEL)]
    sliders = descendants(dlg, pyatspi.ROLE_SCROLL_BAR)
    check(len(sliders) == 4, "the settings dialog has %d sliders, not 4" % len(sliders))
    for caption, readout, value in SETTINGS_ROWS:
        check(caption in texts, "the settings dialog lacks the caption %r (texts: %s)"
              % (caption, texts))
        check(readout in texts, "the settings dialog lacks the readout %r for %s (texts: %s)"
              % (readout, caption, texts))
        named = [s for s in sliders if s.get_name() == caption]
        if not check(len(named) == 1, "no slider named %r (sliders: %s)"
                     % (caption, [s.get_name() for s in sliders])):
            continue
        slider = named[0]
        current = slider.queryValue().currentValue
        check(current == value, "the slider %s stands at %s, not %d" % (caption, current, value))
        labelled_by = [relation.getTarget(i).get_name()
                       for relation in slider.getRelationSet()
                       if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                       for i in range(relation.getNTargets())]
        check(labelled_by == [caption], "the slider %s is labelled by %s" % (caption, labelled_by))
    buttons = [b.get_name() for b in descendants(dlg, pyatspi.ROLE_PUSH_BUTTON)]
    check(sorted(buttons) == sorted([SET_BUTTON, CANCEL_BUTTON]),
          "the settings dialog's buttons are %s" % buttons)

    # The machine stands still while the dialog is open.
    before = games(counters)
    time.sleep(0.5)
    check(games(counters) == before, "the machine played on behind the settings dialog (%s, %s)"
          % (before, games(counters)))


def check_message_dialog(dlg):
    texts = [l.get_name() for l in descendants(dlg, pyatspi.ROLE_LABEL)]
    check(texts == list(MESSAGE_TEXTS), "the message dialog reads %s" % texts)
    buttons = [b.get_name() for b in descendants(dlg, pyatspi.ROLE_PUSH_BUTTON)]
    check(buttons == [CONFIRM_BUTTON], "the message dialog's buttons are %s" % buttons)


def slider_named(dlg, caption):
    sliders = [s for s in descendants(dlg, pyatspi.ROLE_SCROLL_BAR) if s.get_name() == caption]
    require(len(sliders) == 1, "no slider named %r" % caption)
    return sliders[0]


def set_slider(dlg, caption, value, readout):
    """Moves a slider through its Value interface, as a screen reader's user
    does, and waits for the readout beside it to follow."""
    value_interface = slider_named(dlg, caption).queryValue()
    value_interface.currentValue = value
    texts = lambda: [fresh_name(l) for l in descendants(dlg, pyatspi.ROLE_LABEL)]
    wait_for("the readout of %s to show %r" % (caption, readout), lambda: readout in texts())
    check(value_interface.currentValue == value,
          "the slider %s stands at %s after being set to %d"
          % (caption, value_interface.currentValue, value))


def open_dialogs(app):
    return [c.get_name() for c in children(app)
            if c is not None and c.get_role() == pyatspi.ROLE_DIALOG]


def check_presses_back_to_back(sender, app, frame, commands, counters, program,
                               command, times, title, close_button):
    """Presses a menu command `times` times without waiting for anything in
    between, as a script or an impatient user of a screen reader may: one
    dialog opens, the machine stands still until it is closed, and then it
    plays on with no dialog left."""
    for _ in range(times):
        sender.send(*commands[command])
    first = dialog(app, title, program)
    sender.round_trip(frame)  # every press has reached the program
    stopped_at = games(counters)
    # The presses after the first are queued behind it; give any further
    # dialog the time to appear, and the machine the time to play on.
    deadline = time.monotonic() + 1.0
    most = 0
    while time.monotonic() < deadline:
        most = max(most, len(open_dialogs(app)))
        time.sleep(POLL)
    check(most == 1, "%d presses of %s opened %d dialogs at once (%s)"
          % (times, command, most, open_dialogs(app)))
    check(games(counters) == stopped_at,
          "the machine played on behind the dialog of %d presses of %s (%s, %s)"
          % (times, command, stopped_at, games(counters)))
    press_button(first, close_button)
    wait_dialog_closed(app, title, program)
    check(open_dialogs(app) == [], "dialogs left open after closing the one of %d presses of %s: "
          "%s" % (times, command, open_dialogs(app)))
    wait_for("the machine to play again after the dialog of %d presses of %s" % (times, command),
             lambda: (games(counters) or 0) > stopped_at and not open_dialogs(app),
             program=program)
    check(open_dialogs(app) == [], "a dialog opened after the last one of %d presses of %s "
          "closed: %s" % (times, command, open_dialogs(app)))
    note("%d presses of %s: one dialog, the machine held at %s games until it closed"
         % (times, command, stopped_at))


# ---- the data window

DATA_TITLE = "カラメリオのデータ"
# The labels the statistics' values are read with ("label: value"), in their
# order.
STATISTICS_CAPTIONS = ("ゲーム数: ", "当たり: ", "当たりの 95 % 区間: ", "リーチ: ", "出玉率: ",
                       "収支: ", "収支の期待値: ", "収支の 95 % の範囲: ", "プラス収支の確率: ",
                       "この収支以上の確率: ", "最長はまり: ", "このはまり以上の確率: ", "速さ: ")
# What the planner foresees, read likewise: dashes while no line is set.
PLAN_LINES = ("目標に届く確率: —", "予算を失う確率: —", "時間内にどちらもない確率: —",
              "終わるまでのゲーム数: —")


def data_window(app, program):
    def probe():
        for child in children(app):
            if child is not None and child.get_role() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW) \
                    and fresh_name(child) == DATA_TITLE:
                return child
        return None

    return wait_for("the window \"%s\"" % DATA_TITLE, probe, program=program)


def statistics_lines(window):
    names = [fresh_name(label) for label in descendants(window, pyatspi.ROLE_LABEL)]
    return [name for name in names if name.startswith(STATISTICS_CAPTIONS)]


def statistics_games(window):
    for line in statistics_lines(window):
        if line.startswith("ゲーム数: "):
            return int(line[len("ゲーム数: "):].split(" ")[0].replace(",", ""))
    return None


def check_statistics_described(window):
    """Each statistic's value tells, as its description, what it is and how it
    is computed: a Japanese sentence of its own, not its caption again."""
    values = [label for label in descendants(window, pyatspi.ROLE_LABEL)
              if fresh_name(label).startswith(STATISTICS_CAPTIONS)]
    descriptions = [fresh_description(label) for label in values]
    for label, description in zip(values, descriptions):
        caption = fresh_name(label).split(": ")[0]
        check(len(description) > 12 and description.endswith("。") and caption not in
              (description, description.rstrip("。")),
              "the statistic \"%s\" is described as %r" % (caption, description))
    check(len(set(descriptions)) == len(descriptions),
          "two statistics share a description: %s" % descriptions)
    note("described: %s" % descriptions[:2])


def check_data_window(window, counters, program):
    lines = statistics_lines(window)
    # The longest label that opens each line ("収支: " opens "収支の…" too).
    check([max((c for c in STATISTICS_CAPTIONS if line.startswith(c)), key=len) for line in lines]
          == list(STATISTICS_CAPTIONS), "the data window's statistics read %s" % lines)
    note("statistics: %s" % lines)
    check_statistics_described(window)
    names = [fresh_name(label) for label in descendants(window, pyatspi.ROLE_LABEL)]
    check([name for name in names if name in PLAN_LINES] == list(PLAN_LINES),
          "the planner's figures read %s" % [n for n in names if "確率" in n or "終わる" in n])
    entries = [fresh_name(e) for role in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT)
               for e in descendants(window, role)]
    check("予算" in entries and "目標" in entries,
          "the planner's inputs are named %s" % entries)
    first = statistics_games(window)
    wait_for("the statistics to follow the machine from %s games" % first,
             lambda: (statistics_games(window) or 0) > (first or 0), program=program)
    # 一時停止 stops the machine and becomes 再開, which lets it go on.
    # The buttons a person meets: in the compact layout the tab bar keeps
    # its scroll buttons, hidden while the tabs fit.
    buttons = [b.get_name() for b in descendants(window, pyatspi.ROLE_PUSH_BUTTON)
               if b.get_state_set().contains(pyatspi.STATE_SHOWING)]
    check(sorted(buttons) == sorted(["一時停止", "リセット", "画像を保存", "記録を保存…", "CSV に書き出す…"]),
          "the data window's buttons are %s" % buttons)
    press_button(window, "一時停止")
    wait_for("the button to read 再開", lambda: any(
        fresh_name(b) == "再開" for b in descendants(window, pyatspi.ROLE_PUSH_BUTTON)),
        program=program)
    stopped = games(counters)
    time.sleep(0.5)
    check(games(counters) == stopped, "the machine played on while paused (%s, %s)"
          % (stopped, games(counters)))
    press_button(window, "再開")
    wait_for("the machine to play again after 再開",
             lambda: (games(counters) or 0) > (stopped or 0), program=program)


def run(program_path):
    require(os.access(program_path, os.X_OK), "no program to run at %s" % program_path)
    Atspi.set_timeout(STEP_TIMEOUT * 1000, START_TIMEOUT * 1000)
    sender = ActionSender()
    try:
        program = subprocess.Popen([program_path])
    except OSError as error:
        raise Abort("the program did not start: %s" % error)
    try:
        app = find_application(program)
        check(app.get_name() == "karamerio", "the application is named %r" % app.get_name())
        frame = wait_for("the main window", lambda: main_frame(app), program=program)
        commands = menu_commands(frame)
        counters, history, drums = check_main_window(frame, program)

        # 設定, read it, ｷｬﾝｾﾙ: the machine plays on.
        sender.send(*commands["設定"])
        settings = dialog(app, SETTINGS_TITLE, program)
        check_settings_dialog(settings, counters)
        stopped_at = games(counters)
        press_button(settings, CANCEL_BUTTON)
        wait_dialog_closed(app, SETTINGS_TITLE, program)
        wait_for("the machine to play again after %s" % CANCEL_BUTTON,
                 lambda: (games(counters) or 0) > stopped_at, program=program)

        # ﾍﾙﾌﾟ, read it, 確　認.
        sender.send(*commands["ﾍﾙﾌﾟ"])
        message = dialog(app, MESSAGE_TITLE, program)
        check_message_dialog(message)
        press_button(message, CONFIRM_BUTTON)
        wait_dialog_closed(app, MESSAGE_TITLE, program)

        # Presses back to back, two and ten of each command.
        for command, title, close_button in (("設定", SETTINGS_TITLE, CANCEL_BUTTON),
                                             ("ﾍﾙﾌﾟ", MESSAGE_TITLE, CONFIRM_BUTTON)):
            for times in (2, 10):
                check_presses_back_to_back(sender, app, frame, commands, counters, program,
                                           command, times, title, close_button)

        # Make jackpots frequent and games quick, through the sliders, to
        # see the history list fill: the least jackpot denominator, the
        # rarest reach (reach games are long) and a tick every millisecond.
        sender.send(*commands["設定"])
        settings = dialog(app, SETTINGS_TITLE, program)
        set_slider(settings, "大当たり確率", 20, "1/ 20")
        set_slider(settings, "リーチ発生確率", 50, "1/ 50")
        set_slider(settings, "コンピュータ速度", 1, " 1")
        press_button(settings, SET_BUTTON)
        wait_dialog_closed(app, SETTINGS_TITLE, program)
        wait_for("a line in the jackpot history (%d games played)" % (games(counters) or 0),
                 lambda: len(children(history)) > 0, JACKPOT_TIMEOUT, program)
        lines = read_history(history)
        check_history(lines)
        jackpots = fresh_name(counters[1][2])
        # The line of a jackpot goes in when the next game starts, after the
        # count: the counter, read after the list, shows at least as many.
        check(NUMBER.match(jackpots) and int(jackpots) >= len(lines),
              "the jackpot counter reads %r with %d history lines" % (jackpots, len(lines)))
        note("history after play: %s; jackpot counter %r" % (lines, jackpots))
        # The drums stand on a jackpot for a game's length: the description
        # says so, with its digit three times.
        wait_for("the drums' description to tell a jackpot",
                 lambda: fresh_description(drums).endswith(" 大当たり"), JACKPOT_TIMEOUT, program)
        check_drums(drums)

        # ﾃﾞｰﾀ opens the data window beside the machine; read its statistics.
        sender.send(*commands["ﾃﾞｰﾀ"])
        check_data_window(data_window(app, program), counters, program)

        # 終了 ends the program, with status 0.
        sender.send(*commands["終了"])
        try:
            status = program.wait(EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Abort("the program did not end within %.0f s of 終了" % EXIT_TIMEOUT)
        check(status == 0, "the program ended with status %d after 終了" % status)
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(5)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()


def main():
    if len(sys.argv) != 2:
        print("usage: %s PROGRAM" % sys.argv[0], file=sys.stderr)
        return 2
    try:
        run(sys.argv[1])
    except Abort as error:
        fail(str(error))
    except GLib.Error as error:
        fail("AT-SPI error: %s" % error.message)
    if failures:
        print("%d failure(s)" % len(failures), flush=True)
        return 1
    print("all checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
