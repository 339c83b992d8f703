#!/usr/bin/env python3
"""Runs the sessions of tests/dialogue.json through a command and compares the bytes written and
the exit status with the file's.

Usage: golden.py [--utf8] [--crlf] -- command...
With --utf8 the input goes in, and the output is expected, in UTF-8 (as a UTF-8 terminal or the
web page has them); otherwise every character is one byte, as in a pipe. With --crlf each line
end is expected as CR LF (Windows).
"""

import argparse
import json
import pathlib
import subprocess
import sys

GOLDEN = pathlib.Path(__file__).with_name("dialogue.json")


def sessions():
    return json.loads(GOLDEN.read_text(encoding="ascii"))["sessions"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--utf8", action="store_true")
    parser.add_argument("--crlf", action="store_true")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    encoding = "utf-8" if args.utf8 else "latin-1"
    failed = 0
    for s in sessions():
        run = subprocess.run(args.command, input=s["input"].encode(encoding),
                             capture_output=True, check=False)
        expected = s["output"].encode(encoding)
        if args.crlf:
            expected = expected.replace(b"\n", b"\r\n")
        if run.stdout != expected or run.returncode != s["status"]:
            failed += 1
            at = next((i for i, (a, b) in enumerate(zip(run.stdout, expected)) if a != b),
                      min(len(run.stdout), len(expected)))
            print(f"FAILED {s['name']} (its output in {GOLDEN.name}): status {run.returncode} (expected {s['status']}); "
                  f"first difference at byte {at}:\n  got      {run.stdout[max(at - 40, 0):at + 40]!r}\n"
                  f"  expected {expected[max(at - 40, 0):at + 40]!r}\n  standard error: "
                  f"{run.stderr.decode(errors='replace')[-800:]!r}", file=sys.stderr)
    print(f"golden.py: {len(sessions()) - failed} of {len(sessions())} sessions byte for byte")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
