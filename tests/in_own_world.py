#!/usr/bin/python3
"""Runs one test command in a world of its own, and ends whatever it leaves.

    in_own_world.py COMMAND [ARGUMENT...]

Every test runs through this (tests/CMakeLists.txt; with_x11.sh and
with_wayland.sh run themselves through it when started by hand):

- HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME, XDG_STATE_HOME and
  XDG_RUNTIME_DIR point into a new scratch folder, removed at the end, so
  that nothing a test starts writes the user's files (Qt's file dialog keeps
  its history in ~/.config/QtProject.conf, dconf and AT-SPI write ~/.cache)
  or reads the user's settings.
- This process is the subreaper of everything the command starts
  (PR_SET_CHILD_SUBREAPER): a grandchild whose parent ends becomes its child
  rather than init's, even one that made a session of its own (a window
  manager's message window, a daemon that forked twice). Once the command
  has ended, each process still left is named on standard error, sent
  SIGTERM, SIGKILL a moment later, and reaped. Only this process's own
  children are signalled, by ids it has not reaped yet: no other process.

The command's status is passed on (128 + N for a command ended by signal N).
SIGTERM, SIGINT and SIGHUP to this process go to the command, which ends as
it sees fit; what it leaves is ended as above.
"""

import ctypes
import os
import shutil
import signal
import sys
import tempfile
import time

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
LIBC = ctypes.CDLL(None, use_errno=True)
# A leftover's time between SIGTERM and SIGKILL, and the wait for the kernel
# to end what SIGKILL reached (one in uninterruptible sleep may take a while).
GRACE_SECONDS = 2.0
KILLED_SECONDS = 10.0
# Set for the command: the harnesses see that they run inside a world.
MARK = "KARAMERIO_OWN_WORLD"


def make_world():
    """The scratch folder, and the environment pointing into it."""
    folder = tempfile.mkdtemp(prefix="karamerio-test-")
    home = os.path.join(folder, "home")
    places = {
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
        "XDG_RUNTIME_DIR": os.path.join(folder, "runtime"),
    }
    for path in places.values():
        os.makedirs(path, mode=0o700, exist_ok=True)
    env = dict(os.environ, **places)
    env[MARK] = folder
    return folder, env


def children():
    """Ids of this process's children, running or not yet reaped."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                text = stat.read()
        except OSError:
            continue
        # "pid (name) state ppid ...": the name may hold spaces and brackets.
        fields = text[text.rindex(b")") + 2:].split()
        if int(fields[1]) == me:
            found.append(int(entry))
    return found


def name_of(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            words = cmdline.read().split(b"\0")
        return b" ".join(word for word in words if word).decode(errors="replace")
    except OSError:
        return "?"


def reap_all():
    """Reaps every child that has ended; false once there are none left."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return False
        if pid == 0:
            return True


def end_leftovers():
    """Ends and reaps every process the command left, grandchildren included."""
    signalled = {}  # pid: when it was sent SIGTERM
    killed_at = None
    while reap_all():
        now = time.monotonic()
        for pid in children():
            if pid not in signalled:
                print(f"in_own_world.py: ending {name_of(pid)} ({pid}), left running by the test",
                      file=sys.stderr)
                os.kill(pid, signal.SIGTERM)
                signalled[pid] = now
            elif now - signalled[pid] >= GRACE_SECONDS:
                os.kill(pid, signal.SIGKILL)
                killed_at = killed_at or now
        if killed_at is not None and now - killed_at > KILLED_SECONDS:
            print("in_own_world.py: some processes would not end", file=sys.stderr)
            return
        time.sleep(0.05)


def run(command, env):
    """Runs the command to its end; its status as a shell gives it."""
    pid = os.fork()
    if pid == 0:
        # As a shell would start it: Python ignores SIGPIPE and SIGXFSZ, and
        # an ignored signal stays ignored across exec.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGPIPE,
                       signal.SIGXFSZ):
            signal.signal(number, signal.SIG_DFL)
        # Killed outright itself (SIGKILL can be neither caught nor passed
        # on), this process leaves the command SIGTERM, to end as it sees
        # fit, rather than nothing.
        LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
        try:
            os.execvpe(command[0], command, env)
        except OSError as error:
            print(f"in_own_world.py: {command[0]}: {error.strerror}", file=sys.stderr)
            os._exit(127)

    # Passed on while the command runs: its id is this process's until the
    # wait below has reaped it.
    def pass_on(number, _frame):
        os.kill(pid, number)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, pass_on)
    while True:
        try:
            _, status = os.waitpid(pid, 0)
            break
        except InterruptedError:
            continue
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, signal.SIG_IGN)
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


def main():
    command = sys.argv[1:]
    if command[:1] == ["--"]:
        command = command[1:]
    if not command:
        print("usage: in_own_world.py COMMAND [ARGUMENT...]", file=sys.stderr)
        return 2
    if LIBC.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("in_own_world.py: cannot become a subreaper: "
              + os.strerror(ctypes.get_errno()), file=sys.stderr)
        return 1
    folder, env = make_world()
    try:
        status = run(command, env)
        end_leftovers()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
