#!/usr/bin/env python3
"""Reads the logs of scripts/stress.sh (build/stress/STAGE-RUN.log, each the output of one
`scripts/test.sh STAGE`) and prints every test that failed at least once: how many runs of its
stage it failed, and its message in each. Tests are found in CTest's report (with the output of a
failed test after its line) and in node --test's TAP report; a failed stage with no failed test
in its log is reported with the log's last lines. Exits with 1 when anything failed.

Usage: scripts/lib/failures.py LOG...
"""
import collections
import pathlib
import re
import sys

CTEST_RESULT = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.*\s*(\*\*\*|Passed|Not Run)(\S*)")
CTEST_NEXT = re.compile(r"^\s*(\d+/\d+ Test\s+#\d+:|Start\s+\d+:|\d+% tests passed)")
TAP_NOT_OK = re.compile(r"^(\s*)not ok \d+ - (.*?)(?: # .*)?$")
STAGE_PASSED = "== passed;"
MESSAGE_LINES = 12


def ctest_failures(lines):
    """(name, message) for each test CTest reports as failed, with the lines of its output that
    say why: from a test framework's failure line on, else the output's last lines."""
    found = []
    for i, line in enumerate(lines):
        m = CTEST_RESULT.match(line)
        # A test skipped on this platform (GTEST_SKIP) is reported ***Skipped: no failure.
        if not m or m.group(2) != "***" or m.group(3) == "Skipped":
            continue
        block = []
        for later in lines[i + 1:]:
            if CTEST_NEXT.match(later):
                break
            block.append(later)
        start = next((j for j, b in enumerate(block)
                      if re.search(r": Failure$|Error|error:|FAIL|Traceback|differ", b)), None)
        why = block[start:start + MESSAGE_LINES] if start is not None else block[-MESSAGE_LINES:]
        found.append((m.group(1), f"{m.group(3) or 'Failed'}: " + "\n".join(why).strip()))
    return found


def tap_failures(lines):
    """(name, message) for each test node --test reports as not ok, with its error; a test that
    failed only because one inside it failed is left to that one."""
    found = []
    for i, line in enumerate(lines):
        m = TAP_NOT_OK.match(line)
        if not m:
            continue
        indent = len(m.group(1)) + 2
        fields, key = {}, None
        for later in lines[i + 1:]:
            if later.strip() in ("---", ""):
                continue
            if later.strip() == "...":
                break
            depth = len(later) - len(later.lstrip())
            if depth == indent and ":" in later:
                key, value = later.strip().split(":", 1)
                # A block scalar (|-) continues on the lines indented further.
                fields[key] = "" if value.strip() in ("|-", "|", ">-", ">") else value.strip()
            elif depth > indent and key:
                fields[key] += ("\n" if fields[key] else "") + later.strip()
        if "subtestsFailed" in fields.get("failureType", ""):
            continue
        where = pathlib.Path(fields.get("location", "'?'").strip("'").rsplit(":", 2)[0]).name
        error = fields.get("error", "").strip().strip("'")
        found.append((f"{where}: {m.group(2)}", error or fields.get("failureType", "not ok")))
    return found


def main(paths):
    runs = collections.Counter()
    failed = collections.defaultdict(list)  # (stage, test) -> [(run, message)]
    for path in map(pathlib.Path, paths):
        stage, _, run = path.stem.rpartition("-")
        runs[stage] += 1
        text = path.read_text(errors="replace")
        lines = text.splitlines()
        tests = ctest_failures(lines) + tap_failures(lines)
        for name, message in tests:
            failed[(stage, name)].append((run, message))
        if not tests and STAGE_PASSED not in text:
            failed[(stage, "(the stage, outside any test)")].append(
                (run, "\n".join(lines[-MESSAGE_LINES:])))
    if not failed:
        print("== every test passed in every run")
        return 0
    print(f"== {len(failed)} test(s) failed at least once:")
    for (stage, name), where in sorted(failed.items()):
        print(f"\n{stage}: {name}: failed {len(where)} of {runs[stage]} run(s)")
        for run, message in where:
            print(f"  run {run} (build/stress/{stage}-{run}.log):")
            print("\n".join("    " + m for m in message.splitlines()))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
