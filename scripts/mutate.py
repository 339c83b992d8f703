#!/usr/bin/env python3
"""Mutation testing: plants one fault at a time in the sources and checks that a test notices.

Each mutant changes one line of a file under src/: a relational, equality, logical or arithmetic
operator swapped, an integer constant made 0, 1 or -1, a condition negated, a statement or a
return removed, or a break or continue inserted in a loop. For each, the test tree is rebuilt
and the fast tests run with a time limit; a mutant is killed (a test failed or timed out),
survived (every test passed), or did not compile. Files for Windows (*_win32.cpp) are checked
against the Windows build under Wine. Prints per file how many were killed, survived or did not
compile, and each survivor's line and change. On demand only, not in CI:

    scripts/mutate.py [--seed N] [--sample N] [--files GLOB] [--list]

The source tree is restored after every mutant, also when interrupted.
"""

import argparse
import fnmatch
import os
import random
import re
import signal
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "mutate"
WINDOWS_BUILD = ROOT / "build" / "mutate-windows"
TEST_SECONDS = 120

SWAPS = [(" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "),
         (" == ", " != "), (" != ", " == "), (" && ", " || "), (" || ", " && "),
         (" + ", " - "), (" - ", " + "), (" * ", " / "), (" / ", " * "),
         ("++", "--"), ("--", "++")]
INTEGER = re.compile(r"(?<![\w.])(\d+)(?![\w.'])")
CONDITION = re.compile(r"\b(if|while) \(")
LOOP = re.compile(r"^\s*(for|while) \(.*\{\s*$|^\s*do \{\s*$")


def code_part(line):
    """The line without a trailing // comment and without string and character literals'
    contents, so that mutants touch code only (same length: positions stay valid)."""
    out, quote, i = [], None, 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("__")
                i += 2
                continue
            out.append(c if c == quote else "_")
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out).ljust(len(line))


def matching_paren(code, start):
    depth = 0
    for i in range(start, len(code)):
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return None


def mutants_of(path):
    """(line number, description, new line) for every mutant of the file."""
    lines = path.read_text().split("\n")
    result = []
    loops = []  # brace depths at which the enclosing loops' bodies start
    blocks = []  # what each open brace opened: "namespace", "type" or "code"
    depth = 0
    for number, line in enumerate(lines, 1):
        code = code_part(line)
        stripped = code.strip()
        skip = (not stripped or stripped.startswith(("#", "//", "*", "/*"))
                or "static_assert" in stripped)
        if not skip:
            for old, new in SWAPS:
                for m in re.finditer(re.escape(old), code):
                    if old in ("++", "--") and "operator" in code:
                        continue
                    mutated = line[:m.start()] + new + line[m.end():]
                    result.append((number, f"'{old.strip()}' -> '{new.strip()}'", mutated))
            for m in INTEGER.finditer(code):
                if "[" in code[:m.start()] and "]" in code[m.end():] and "std::array" in code:
                    continue
                for constant in ("0", "1", "-1"):
                    if m.group(1) != constant:
                        mutated = line[:m.start()] + constant + line[m.end():]
                        result.append((number, f"{m.group(1)} -> {constant}", mutated))
            for m in CONDITION.finditer(code):
                close = matching_paren(code, m.end() - 1)
                if close is not None:
                    inner = line[m.end():close]
                    mutated = line[:m.end()] + "!(" + inner + ")" + line[close:]
                    result.append((number, f"{m.group(1)} condition negated", mutated))
            statement = stripped.endswith(";") and not stripped.startswith(
                ("case ", "default", "using ", "namespace", "struct ", "class ", "enum "))
            if statement and code.count("(") == code.count(")") and "{" not in code:
                indent = line[:len(line) - len(line.lstrip())]
                in_code = blocks and blocks[-1] == "code"
                if in_code and stripped.startswith("return "):
                    result.append((number, "return removed", indent + ";"))
                elif in_code:
                    result.append((number, "statement removed", indent + ";"))
                if loops and depth >= loops[-1]:
                    for word in ("break", "continue"):
                        result.append((number, f"{word} inserted", f"{indent}{word}; {line.lstrip()}"))
        if LOOP.match(code):
            loops.append(depth + 1)
        kind = ("namespace" if "namespace" in code else
                "type" if re.search(r"\b(class|struct|enum)\b", code) and "(" not in code
                else "code")
        for c in code:
            if c == "{":
                blocks.append(kind)
            elif c == "}" and blocks:
                blocks.pop()
        depth = len(blocks)
        while loops and depth < loops[-1]:
            loops.pop()
    return result


def run(cmd, cwd=ROOT, timeout=None, env=None):
    # In a process group of its own, which goes whole on a timeout or an interrupt: a test
    # program that a mutant made hang would otherwise outlive its test runner and hold a core.
    with subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=env, start_new_session=True) as proc:
        try:
            out, _ = proc.communicate(timeout=timeout)
        except BaseException:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            raise
        return subprocess.CompletedProcess(cmd, proc.returncode, out)


def configure():
    # The release and windows presets in trees of their own. Without warnings as errors: a
    # mutant that only warns is still tested.
    for preset, tree in (("release", BUILD), ("windows", WINDOWS_BUILD)):
        run(["cmake", "--preset", preset, "-B", str(tree), "-DKONVERTER_WERROR=OFF"])


def verdict_posix():
    if run(["cmake", "--build", str(BUILD), "-j", str(os.cpu_count())]).returncode != 0:
        return "did not compile"
    try:
        tests = run(["ctest", "--test-dir", str(BUILD), "--stop-on-failure", "-j",
                     str(os.cpu_count()), "--timeout", "60"], timeout=TEST_SECONDS)
    except subprocess.TimeoutExpired:
        return "killed"
    return "survived" if tests.returncode == 0 else "killed"


def verdict_windows():
    if run(["cmake", "--build", str(WINDOWS_BUILD), "--target", "konverter", "-j",
            str(os.cpu_count())]).returncode != 0:
        return "did not compile"
    exe = WINDOWS_BUILD / "konverter.exe"
    wine_run = ROOT / "scripts" / "lib" / "wine-run"
    # The native runner's end-to-end tests on konverter.exe, then a short differential run.
    env = dict(os.environ, KONVERTER_TARGET="windows", KONVERTER_CMD=f"{wine_run} {exe}")
    try:
        tests = run(["ctest", "--test-dir", str(BUILD), "-L", "e2e", "--stop-on-failure", "-j",
                     str(os.cpu_count())], timeout=TEST_SECONDS * 2, env=env)
        if tests.returncode == 0:
            tests = run(["python3", "tests/differential.py", "--crlf", "--runs", "2", "--cycles",
                         "500", "--", str(wine_run), str(exe)], timeout=TEST_SECONDS)
    except subprocess.TimeoutExpired:
        return "killed"
    return "survived" if tests.returncode == 0 else "killed"


def main():
    # A kill restores the file being mutated too (the finally below runs).
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--sample", type=int, default=None, help="mutants to try (default: all)")
    parser.add_argument("--files", default="src/*", help="glob of files to mutate")
    parser.add_argument("--list", action="store_true", help="list the mutants, run nothing")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2 ** 32)

    # The web page's sources are built and tested by scripts/test-web.sh, not here.
    files = sorted(p for p in ROOT.glob("src/**/*")
                   if p.suffix in (".cpp", ".h") and not p.name.endswith("_web.cpp")
                   and fnmatch.fnmatch(str(p.relative_to(ROOT)), args.files))
    mutants = [(f, *m) for f in files for m in mutants_of(f)]
    if args.sample is not None and args.sample < len(mutants):
        mutants = random.Random(seed).sample(mutants, args.sample)
    mutants.sort(key=lambda m: (str(m[0]), m[1]))
    print(f"mutate: seed {seed}, {len(mutants)} mutants in {len(files)} files", flush=True)
    if args.list:
        for path, number, change, _ in mutants:
            print(f"  {path.relative_to(ROOT)}:{number}: {change}")
        return 0

    if not (BUILD / "CMakeCache.txt").exists() or not (WINDOWS_BUILD / "CMakeCache.txt").exists():
        configure()
    # Both trees built from the untouched sources first: a mutant then rebuilds little.
    if verdict_posix() != "survived":
        print("mutate: the tests fail on the unchanged sources; nothing to measure")
        return 1
    if any(m[0].name.endswith("_win32.cpp") for m in mutants):
        run(["cmake", "--build", str(WINDOWS_BUILD), "--target", "konverter", "-j",
             str(os.cpu_count())])

    tally, survivors = {}, []
    start = time.time()
    for i, (path, number, change, mutated) in enumerate(mutants, 1):
        original = path.read_text()
        lines = original.split("\n")
        lines[number - 1] = mutated
        try:
            path.write_text("\n".join(lines))
            windows = path.name.endswith("_win32.cpp")
            verdict = verdict_windows() if windows else verdict_posix()
        finally:
            path.write_text(original)
            os.utime(path)  # rebuilt from the original next time
        name = str(path.relative_to(ROOT))
        tally.setdefault(name, {"killed": 0, "survived": 0, "did not compile": 0})[verdict] += 1
        print(f"[{i}/{len(mutants)}] {name}:{number}: {change}: {verdict}", flush=True)
        if verdict == "survived":
            survivors.append(f"{name}:{number}: {change}\n    {mutated.strip()}")
    run(["cmake", "--build", str(BUILD), "-j", str(os.cpu_count())])

    print(f"\nmutate: seed {seed}, {len(mutants)} mutants, {time.time() - start:.0f} s")
    print(f"{'file':40} {'killed':>7} {'survived':>9} {'no build':>9}")
    for name, counts in sorted(tally.items()):
        print(f"{name:40} {counts['killed']:7} {counts['survived']:9} "
              f"{counts['did not compile']:9}")
    if survivors:
        print("\nsurvivors:")
        print("\n".join(survivors))
    return 0


if __name__ == "__main__":
    sys.exit(main())
