#!/usr/bin/python3
"""Every program the tests run is installed by `tools/install-deps.sh --test`.

The programs are read from the sources: the tests' C++ (a call whose first
argument is a program's name), their Python (a process started from a
list), the harnesses' shell (the first word of each command), and the
commands of the CMake rules the tests run (add_test, and what cpack and the
build run). Each name that is an installed program is traced by dpkg to its
package, which must be among what --test installs (the listed packages and
everything apt installs with them) or part of every Debian system (priority
required, as a minimal debootstrap has it). The list cannot fall behind:
a test that starts running a new program fails this until its package is
listed. The packages are dpkg's and apt's word, not the list's own.
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Where Debian's packages put programs: a PATH of this user's (a version
# manager's shims, /usr/local) must not pass for Debian's.
SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"
OWN = {"karamerio", "karamerio_manual_page", "karamerio_scale_icon"}
# Shell words that start no program: builtins and keywords, whatever PATH has.
SHELL_WORDS = set(subprocess.run(["bash", "-c", "compgen -b; compgen -k"], capture_output=True,
                                 text=True, check=True).stdout.split())


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def files(*suffixes, below=("tests",)):
    for top in below:
        for folder, _, names in os.walk(os.path.join(SOURCE, top)):
            for name in names:
                if name.endswith(suffixes):
                    yield os.path.join(folder, name)


def shell_commands(text):
    """First words of the commands in a shell script, roughly but widely."""
    words = set()
    for line in text.splitlines():
        line = re.sub(r"(^|\s)#.*", "", line)
        for part in re.split(r"\|\||&&|[|;&(`]|\$\(|\bthen\b|\bdo\b|\belse\b", line):
            tokens = part.split()
            while tokens and (re.match(r"^[A-Za-z_]\w*=", tokens[0]) or tokens[0] in
                              ("exec", "command", "!", "if", "while", "until", "time") or
                              tokens[0].startswith('"${')):
                tokens.pop(0)
            if tokens and re.match(r"^[A-Za-z][A-Za-z0-9_.+-]*$", tokens[0]):
                words.add(tokens[0])
    return words


def programs_called():
    """Each program name the tests run, with a file that runs it."""
    found = {}

    def add(names, path):
        for name in names:
            found.setdefault(name, os.path.relpath(path, SOURCE))

    call = re.compile(r'\w\(\s*(?:QStringLiteral\(\s*)?"([a-z][a-z0-9_.+-]*)"')
    for path in files(".cpp", ".h"):
        add(call.findall(read(path)), path)
    popen = re.compile(r'(?:Popen|run|call|check_output)\(\s*\[\s*"([a-z][a-z0-9_.+-]*)"')
    for path in files(".py"):
        add(popen.findall(read(path)), path)
    for path in list(files(".sh")) + [os.path.join(SOURCE, "test.sh")]:
        add(shell_commands(read(path)), path)
    command = re.compile(r'COMMAND\s+"?(?:/usr/bin/)?([a-z][a-z0-9_.+-]*)')
    for path in files("CMakeLists.txt", ".cmake", below=("tests", "desktop", "app")):
        add(command.findall(read(path)), path)
    # After `--` in a harness's command line: the program it runs.
    after = re.compile(r"--\s+([a-z][a-z0-9_.+-]*)\s+--")
    for path in files("CMakeLists.txt"):
        add(after.findall(read(path)), path)
    return {name: path for name, path in found.items()
            if name not in OWN and name not in SHELL_WORDS and which(name)}


def which(program):
    return shutil.which(program) or shutil.which(program, path=SYSTEM_PATH)


def package_of(program):
    found = shutil.which(program, path=SYSTEM_PATH)
    if found is None:
        return None
    candidates = [os.path.realpath(found), found]
    candidates += [p.replace("/usr/bin/", "/bin/", 1) for p in candidates if p.startswith("/usr/bin/")]
    candidates += [p.replace("/usr/sbin/", "/sbin/", 1) for p in candidates if p.startswith("/usr/sbin/")]
    for candidate in candidates:
        result = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if result.returncode == 0:
            return result.stdout.split(":")[0].split(",")[0].strip()
    return None


def installed_by_test():
    listed = subprocess.run([os.path.join(SOURCE, "tools", "install-deps.sh"), "--test", "--list"],
                            capture_output=True, text=True, check=True).stdout.split()
    closure = subprocess.run(["apt-cache", "depends", "--recurse", "--no-recommends",
                              "--no-suggests", "--no-conflicts", "--no-breaks", "--no-replaces",
                              "--no-enhances", "--installed"] + listed,
                             capture_output=True, text=True, check=True).stdout
    return set(listed), {line.strip() for line in closure.splitlines() if not line[:1].isspace()}


def priority(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Priority}", package],
                          capture_output=True, text=True).stdout.strip()


class TestPrograms(unittest.TestCase):
    def test_every_program_is_installed_by_the_list(self):
        listed, installed = installed_by_test()
        self.assertTrue(listed, "install-deps.sh --test --list named no package")
        called = programs_called()
        # The list's own reading must see the programs known to be run.
        for known in ("Xvfb", "xprop", "git", "lintian", "dbus-daemon", "weston", "python3"):
            self.assertIn(known, called, f"{known} not seen among the programs the tests run")
        for program, where in sorted(called.items()):
            with self.subTest(program):
                package = package_of(program)
                self.assertIsNotNone(package, f"{program} ({where}) belongs to no package")
                self.assertTrue(package in installed or priority(package) == "required",
                                f"{program}, run by {where}, is in {package}, which "
                                "tools/install-deps.sh --test does not install")


if __name__ == "__main__":
    unittest.main(verbosity=2)
