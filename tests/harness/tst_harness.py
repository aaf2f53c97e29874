#!/usr/bin/python3
"""The harnesses as a person starts them: each command runs in a world of
its own, and nothing it started outlives the harness.

Each row runs tests/with_x11.sh or tests/with_wayland.sh with a command that
leaves something behind (a process in a session of its own, a window) or
looks at its world, and checks what is left once the harness has ended: no
process carrying the row's mark in its command line, the harness's status,
what it said. The processes are found in /proc by that mark, not by an id
that might have been reused.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
X11 = [os.path.join(TESTS, "with_x11.sh"), "--wm", "openbox", "--"]
WAYLAND = [os.path.join(TESTS, "with_wayland.sh"), "--compositor", "weston", "--"]


def marked(mark):
    """Ids of the processes named `mark` (their argv[0])."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    if cmdline.read().startswith(mark.encode() + b"\0"):
                        found.append(int(entry))
            except OSError:
                pass
    return found


def leave(mark):
    """A shell line that leaves a process named `mark` behind the way a
    daemon does, in a session of its own with its parent gone, so that no
    group kill reaches it; the line fails (status 9) unless it runs."""
    return (f"setsid bash -c 'exec -a {mark} sleep 300' </dev/null >/dev/null 2>&1 & sleep 0.5; "
            "for f in /proc/[0-9]*/cmdline; do tr '\\0' ' ' 2>/dev/null <$f; echo; done | "
            f"grep -qx '{mark} 300 ' || exit 9")


class Harness(unittest.TestCase):
    def run_harness(self, command, stop_after=None):
        """Runs a harness as a person does (not inside a test's world);
        stop_after: seconds after which it is sent SIGTERM."""
        env = dict(os.environ)
        env.pop("KARAMERIO_OWN_WORLD", None)
        harness = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        if stop_after is not None:
            time.sleep(stop_after)
            harness.send_signal(signal.SIGTERM)
        out, err = harness.communicate(timeout=120)
        return harness.returncode, out, err

    def test_nothing_outlives_the_harness(self):
        rows = [
            ("X11, left by a command that ends", X11, None),
            ("Wayland, left by a command that ends", WAYLAND, None),
            ("X11, the harness stopped by SIGTERM", X11, 3.0),
            ("Wayland, the harness stopped by SIGTERM", WAYLAND, 3.0),
        ]
        for what, harness, stop_after in rows:
            with self.subTest(what):
                mark = f"karamerio-left-{os.getpid()}-{len(what)}-{time.monotonic_ns()}"
                line = leave(mark) + ("; sleep 60" if stop_after else "")
                status, _, err = self.run_harness(harness + ["bash", "-c", line], stop_after)
                self.assertEqual(status, 143 if stop_after else 0, err)
                self.assertEqual(marked(mark), [], err)

    def test_a_window_left_fails_the_run(self):
        # xmessage, as fluxbox's wallpaper setter leaves one, in a session
        # of its own that outlives the command.
        status, _, err = self.run_harness(
            X11 + ["bash", "-c", "setsid xmessage stray </dev/null >/dev/null 2>&1 & sleep 1"])
        self.assertEqual(status, 1, err)
        self.assertIn('"xmessage", "Xmessage"', err)
        self.assertIn("after the command ended", err)

    def test_the_command_has_a_scratch_home(self):
        variables = ["HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                     "XDG_STATE_HOME", "XDG_RUNTIME_DIR"]
        line = "; ".join(f'echo "${v}"; touch "${v}/written"' for v in variables)
        for what, harness in [("X11", X11), ("Wayland", WAYLAND)]:
            with self.subTest(what):
                status, out, err = self.run_harness(harness + ["bash", "-c", line])
                self.assertEqual(status, 0, err)
                folders = out.split()
                self.assertEqual(len(folders), len(variables), out)
                for variable, folder in zip(variables, folders):
                    self.assertNotEqual(folder, os.environ.get(variable), variable)
                    self.assertTrue(folder.startswith(tempfile.gettempdir() + "/"), folder)
                    # Written there, and gone with the world.
                    self.assertFalse(os.path.exists(folder), folder)


if __name__ == "__main__":
    unittest.main(verbosity=2)
