#!/usr/bin/env python3
"""Mutation runs: does the test suite notice a fault a user would notice?

Each mutant of the table in mutants.py changes one exact piece of one source
file. The runner copies the working tree (committed or not, without what git
ignores) into a scratch folder, builds it there once, runs the tests the
selected mutants name to check that they pass unchanged, and then, one mutant
at a time, applies it, rebuilds incrementally in the same build folder, runs
its tests and puts the file back. A mutant is

  killed             a test failed (or timed out) with the mutant in place
  survived           every test it names passed: a fault no test catches
  equivalent         listed with the reason no test can tell it apart (not
                     built unless --check-equivalent)
  pattern not found  the table's pattern is not in the file (a stale row)
  pattern ambiguous  the pattern is in the file more than once
  does not build     the mutant does not compile (a row to change)
  no tests           its test regex matches no test
  tests fail unchanged  one of its tests fails without the mutant too

Exit status 0 when every row is killed or equivalent, 1 when a mutant that is
not listed as equivalent survived, 2 when some rows could not be tried (stale
patterns, builds, regexes, tests that fail on the unchanged tree).

The scratch folder (--work) is kept: the next run copies only the files that
changed and rebuilds only what they touch.
"""

import argparse
import fnmatch
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from mutants import MUTANTS  # noqa: E402

KILLED = "killed"
SURVIVED = "survived"
EQUIVALENT = "equivalent"
NOT_FOUND = "pattern not found"
AMBIGUOUS = "pattern ambiguous"
NO_BUILD = "does not build"
NO_TESTS = "no tests"
BASELINE_FAILS = "tests fail unchanged"
WRONGLY_EQUIVALENT = "killed, but listed as equivalent"
STALE = {NOT_FOUND, AMBIGUOUS, NO_BUILD, NO_TESTS, WRONGLY_EQUIVALENT, BASELINE_FAILS}


def log(message):
    print(message, flush=True)


def run(command, log_file, cwd=None):
    """Runs a command with its output appended to log_file; returns its status."""
    with open(log_file, "a", encoding="utf-8") as out:
        out.write("$ " + " ".join(str(c) for c in command) + "\n")
        out.flush()
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT).returncode


def source_files(root):
    listed = subprocess.run(
        ["git", "-C", str(root), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
        check=True, capture_output=True).stdout
    return sorted({name for name in listed.decode().split("\0") if name and (root / name).is_file()})


def mirror(root, src):
    """Makes src a copy of the working tree, touching only what differs."""
    wanted = set(source_files(root))
    copied = 0
    for name in wanted:
        source, target = root / name, src / name
        data = source.read_bytes()
        if target.is_file() and target.read_bytes() == data:
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
        shutil.copymode(source, target)
        copied += 1
    for path in sorted(src.rglob("*"), reverse=True):
        relative = path.relative_to(src).as_posix()
        if path.is_file() and relative not in wanted:
            path.unlink()
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()
    return copied


def preset_cache_variables(src, name="default"):
    presets = json.loads((src / "CMakePresets.json").read_text(encoding="utf-8"))
    by_name = {p["name"]: p for p in presets.get("configurePresets", [])}
    variables, preset = {}, by_name[name]
    chain = []
    while preset is not None:
        chain.append(preset)
        parent = preset.get("inherits")
        preset = by_name.get(parent[0] if isinstance(parent, list) else parent) if parent else None
    for preset in reversed(chain):
        for key, value in preset.get("cacheVariables", {}).items():
            variables[key] = value["value"] if isinstance(value, dict) else value
    return variables


def occurrences(text, pattern):
    return text.count(pattern)


def failed_tests(log_file):
    """The names ctest lists under "The following tests FAILED"."""
    names, listing = [], False
    for line in Path(log_file).read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("The following tests FAILED"):
            listing = True
            continue
        match = re.match(r"\s+\d+ - (\S+) \((.*)\)", line) if listing else None
        if match:
            names.append(match.group(1) if match.group(2) == "Failed"
                         else f"{match.group(1)} ({match.group(2).lower()})")
        elif listing and line.strip() and not line.startswith(" "):
            listing = False
    return names


class Runner:
    def __init__(self, args, root):
        self.args = args
        self.root = root
        self.work = Path(args.work).resolve()
        self.src = self.work / "src"
        self.build = self.work / "build"
        self.logs = self.work / "logs"
        self.failing = set()  # tests that fail on the unchanged tree

    def prepare(self):
        if self.args.fresh and self.work.exists():
            shutil.rmtree(self.work)
        self.src.mkdir(parents=True, exist_ok=True)
        if self.logs.exists():
            shutil.rmtree(self.logs)
        self.logs.mkdir(parents=True)
        copied = mirror(self.root, self.src)
        log(f"scratch copy {self.src}: {copied} files changed since the last run")
        if not (self.build / "CMakeCache.txt").exists():
            defines = [f"-D{k}={v}" for k, v in preset_cache_variables(self.src).items()]
            status = run(["cmake", "-S", self.src, "-B", self.build, "-G", "Ninja", *defines],
                         self.logs / "configure.log")
            if status != 0:
                sys.exit(f"configuring failed: see {self.logs / 'configure.log'}")

    def build_tree(self, log_file):
        return run(["cmake", "--build", self.build, "-j", str(self.args.jobs)], log_file) == 0

    def tests_named(self, regex):
        listed = subprocess.run(["ctest", "--test-dir", self.build, "-N", "-R", regex],
                                capture_output=True, text=True).stdout
        return set(re.findall(r"Test\s+#\d+: (\S+)", listed))

    def test(self, regex, log_file, stop_early=True):
        """0 all passed, 1 some failed, 2 none matched."""
        early = stop_early and not self.args.all_failures
        status = run(["ctest", "--test-dir", self.build, "-R", regex, "-j", str(self.args.jobs),
                      "--no-tests=error", "--timeout", str(self.args.timeout),
                      "--output-on-failure", *(["--stop-on-failure"] if early else [])], log_file)
        if status == 0:
            return 0
        text = Path(log_file).read_text(encoding="utf-8", errors="replace")
        return 2 if "No tests were found" in text else 1

    def baseline(self, mutants):
        log_file = self.logs / "baseline.log"
        log("baseline: building the unchanged tree and running the selected tests")
        started = time.monotonic()
        if not self.build_tree(log_file):
            sys.exit(f"the unchanged tree does not build: see {log_file}")
        # CMake's regular expressions take few groups: the union is by name.
        names = set().union(*(self.tests_named(tests) for tests in {m.tests for m in mutants}))
        if not names:
            sys.exit("the mutants' tests match no test")
        regex = "^(" + "|".join(sorted(names)) + ")$"
        result = self.test(regex, log_file, stop_early=False)
        log(f"baseline: {time.monotonic() - started:.0f} s")
        if result == 1:
            self.failing = {name.split(" ")[0] for name in failed_tests(log_file)}
            log(f"the unchanged tree fails {', '.join(sorted(self.failing))}: the mutants that "
                f"name them are not tried (see {log_file})")

    def try_mutant(self, mutant):
        path = self.src / mutant.file
        log_file = self.logs / f"{mutant.id}.log"
        if not path.is_file():
            return NOT_FOUND, "no such file", 0.0
        original = path.read_text(encoding="utf-8")
        count = occurrences(original, mutant.pattern)
        if count == 0:
            return NOT_FOUND, "", 0.0
        if count > 1:
            return AMBIGUOUS, f"{count} times", 0.0
        if mutant.equivalent and not self.args.check_equivalent:
            return EQUIVALENT, mutant.equivalent, 0.0
        broken = self.failing & self.tests_named(mutant.tests)
        if broken:
            return BASELINE_FAILS, ", ".join(sorted(broken)), 0.0
        started = time.monotonic()
        path.write_text(original.replace(mutant.pattern, mutant.replacement), encoding="utf-8")
        try:
            if not self.build_tree(log_file):
                return NO_BUILD, f"see {log_file}", time.monotonic() - started
            result = self.test(mutant.tests, log_file)
        finally:
            path.write_text(original, encoding="utf-8")
        seconds = time.monotonic() - started
        if result == 2:
            return NO_TESTS, mutant.tests, seconds
        if result == 1:
            by = ", ".join(failed_tests(log_file)) or "ctest"
            if mutant.equivalent:
                return WRONGLY_EQUIVALENT, by, seconds
            return KILLED, by, seconds
        if mutant.equivalent:
            return EQUIVALENT, mutant.equivalent, seconds
        return SURVIVED, "no test failed", seconds


def select(patterns):
    if not patterns:
        return list(MUTANTS)
    chosen = [m for m in MUTANTS if any(fnmatch.fnmatchcase(m.id, p) for p in patterns)]
    if not chosen:
        sys.exit("no mutant matches " + " ".join(patterns))
    return chosen


def check_table():
    seen = set()
    for m in MUTANTS:
        if m.id in seen:
            sys.exit(f"mutant {m.id} is listed twice")
        if m.pattern == m.replacement:
            sys.exit(f"mutant {m.id} changes nothing")
        seen.add(m.id)


def default_work(root):
    digest = hashlib.sha1(str(root).encode()).hexdigest()[:8]
    return Path(tempfile.gettempdir()) / f"karamerio-mutate-{os.getuid()}-{digest}"


def main():
    root = Path(__file__).resolve().parents[2]
    parser = argparse.ArgumentParser(
        description="Apply the mutants of tools/mutate/mutants.py one at a time to a scratch "
                    "copy of the working tree and report which ones the tests catch.")
    parser.add_argument("mutants", nargs="*", metavar="ID",
                        help="mutant ids or shell patterns (default: all)")
    parser.add_argument("--work", default=str(default_work(root)),
                        help="scratch folder, kept for the next run (default: %(default)s)")
    parser.add_argument("--fresh", action="store_true", help="start the scratch folder anew")
    parser.add_argument("--jobs", type=int, default=4, help="build and test jobs (default 4)")
    parser.add_argument("--timeout", type=int, default=300, help="seconds a test may take")
    parser.add_argument("--check-equivalent", action="store_true",
                        help="build and test the mutants listed as equivalent as well")
    parser.add_argument("--all-failures", action="store_true",
                        help="run every named test of a mutant instead of stopping at the first "
                             "failure, to see all that catch it")
    parser.add_argument("--no-baseline", action="store_true",
                        help="skip testing the unchanged tree first")
    parser.add_argument("--list", action="store_true", help="print the table and stop")
    args = parser.parse_args()

    # Ended by a signal, the run still puts the mutated file back (finally).
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    signal.signal(signal.SIGHUP, lambda number, frame: sys.exit(128 + number))
    check_table()
    mutants = select(args.mutants)
    if args.list:
        # The patterns are looked for in the working tree itself: a quick
        # check of the rows after the code has moved on.
        stale = 0
        for m in mutants:
            path = root / m.file
            count = occurrences(path.read_text(encoding="utf-8"), m.pattern) if path.is_file() else 0
            found = "" if count == 1 else f"  [{NOT_FOUND if count == 0 else AMBIGUOUS}]"
            stale += found != ""
            kind = "equivalent" if m.equivalent else m.tests
            log(f"{m.id:36} {m.file:38} {kind}{found}")
        return 2 if stale else 0

    runner = Runner(args, root)
    started = time.monotonic()
    runner.prepare()
    if not args.no_baseline:
        runner.baseline([m for m in mutants if args.check_equivalent or not m.equivalent])

    results = []
    for number, mutant in enumerate(mutants, 1):
        status, detail, seconds = runner.try_mutant(mutant)
        results.append((mutant, status, detail, seconds))
        timing = f" ({seconds:.0f} s)" if seconds else ""
        log(f"[{number}/{len(mutants)}] {mutant.id}: {status}{timing}"
            + (f" - {detail}" if detail else ""))
    runner.build_tree(runner.logs / "restore.log")  # leaves the build as the tree is

    log("")
    log(f"| mutant | file | result | by / why |")
    log(f"|---|---|---|---|")
    for mutant, status, detail, _ in results:
        log(f"| {mutant.id} | {mutant.file} | {status} | {detail} |")
    counts = {}
    for _, status, _, _ in results:
        counts[status] = counts.get(status, 0) + 1
    log("")
    log(", ".join(f"{n} {s}" for s, n in counts.items())
        + f"; {time.monotonic() - started:.0f} s in all; logs in {runner.logs}")
    if counts.get(SURVIVED):
        return 1
    if any(counts.get(s) for s in STALE):
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
