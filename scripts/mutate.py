#!/usr/bin/env python3
"""Mutation testing: plants one fault at a time in the sources and checks that a test notices.

Each mutant changes one line of a file under src/ (or of the page's web/page.js and web/sw.js):
a relational, equality, logical or arithmetic operator swapped, an integer constant made 0, 1 or
-1, a condition negated, a statement or a return removed, or a break or continue inserted in a
loop. A mutant is killed (a test failed, crashed or timed out), survived (every test it can reach
passed), uncovered (no test runs its line: counted as survived, not built), or did not compile.

How it goes fast: one worker per core, each with a copy of the sources and build trees of its own
in build/mutate/wN, where a mutant rebuilds only what its file touches; the native trees are the
sanitize preset's (Debug under ASan and UBSan: quick to compile, and a mutant that makes the
program's behaviour undefined fails there). The coverage preset, built once, says which tests
run each line (gcov after each test alone, kept in build/mutate/coverage.json until src/ or
tests/ change); a mutant runs only those, the quickest first, and stops at the first failure. A
line that only one platform compiles (found by preprocessing each platform's sources) is tested
there: the Windows build under Wine, the web build under Node. The page's scripts are tested
by the browser tests that use them.

Survivors judged harmless (an equivalent change; a fast path switched off where the general path
gives the same bytes) are listed in tests/mutation-survivors.json with the reason, keyed by file,
the line's text and the mutated text (and, where the file has that line more than once, which of
them: "occurrence", from 1); a run reports the others as not judged. On demand only, not in CI:

    scripts/mutate.py [--files GLOB] [--line N] [--again RESULTS] [--sample N] [--seed N]
                      [--jobs N] [--list] [--out DIR]

The sources in the worktree are never changed.
"""

import argparse
import collections
import concurrent.futures
import fnmatch
import functools
import hashlib
import json
import os
import random
import resource
import re
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "build" / "mutate"
SURVIVORS = ROOT / "tests" / "mutation-survivors.json"
WINE_RUN = ROOT / "scripts" / "lib" / "wine-run"
# The browser tests that load each of the page's scripts.
JS_TESTS = {
    "web/page.js": ["page", "keys", "paste", "a11y"],
    "web/sw.js": ["site"],
}
# The differential test's seed for every mutant: the same dialogues each time.
DIFFERENTIAL_SEED = 20261215
# A test of a mutant may take this many times its time on the unchanged sources, plus a margin,
# before it counts as hanging (killed). Far above need: a mutant rarely slows a test at all.
SLOWDOWN, MARGIN = 10, 10

SWAPS = [(" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "),
         (" == ", " != "), (" != ", " == "), (" && ", " || "), (" || ", " && "),
         (" + ", " - "), (" - ", " + "), (" * ", " / "), (" / ", " * "),
         ("++", "--"), ("--", "++"), (" === ", " !== "), (" !== ", " === ")]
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
        elif c in "\"'`":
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




def kill_tree(pid):
    """Kills the process `pid`, its process group and every process descended from it. A browser
    that puppeteer starts leads a session of its own, which a kill of the test runner's group
    misses: left running, one browser a stopped test file fills the memory within an hour."""
    parents = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            # (The command's name, in parentheses, may hold spaces.)
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        parents.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo += parents.get(p, [])
    for p in tree:
        for kill in (os.killpg, os.kill):
            try:
                kill(p, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass


def run(cmd, cwd=ROOT, timeout=None, env=None):
    # In a process group of its own, which goes whole on a timeout or an interrupt: a test
    # program that a mutant made hang would otherwise outlive its test runner and hold a core.
    with subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL, env=env, start_new_session=True) as proc:
        try:
            out, _ = proc.communicate(timeout=timeout)
        except BaseException:
            kill_tree(proc.pid)
            proc.communicate()
            raise
        return subprocess.CompletedProcess(cmd, proc.returncode, out.decode(errors="replace"))


def must(cmd, **kwargs):
    done = run(cmd, **kwargs)
    if done.returncode != 0:
        sys.exit(f"mutate: {shlex.join(map(str, cmd))} failed:\n{done.stdout[-4000:]}")
    return done


def configure(preset, source, tree, *options):
    """A tree of `preset` from `source` in `tree` (Ninja, compile_commands.json, no warnings as
    errors: a mutant that only warns is still tested), made once."""
    if not (tree / "build.ninja").exists():
        must(["cmake", "-S", str(source), "--preset", preset, "-B", str(tree), "-G", "Ninja",
              "-DKONVERTER_WERROR=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *options])


def build(tree, *targets, jobs=1):
    return run(["cmake", "--build", str(tree), "-j", str(jobs),
                *(["--target", *targets] if targets else [])])


def ctest_tests(tree, env=None):
    """name -> {command, cwd, env, labels, timeout} of the tree's tests (gtest's listed now)."""
    # (Standard output alone: what listing gtest's cases says goes to standard error.)
    done = subprocess.run(["ctest", "--test-dir", str(tree), "--show-only=json-v1"], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    if done.returncode != 0 or not done.stdout.startswith("{"):
        sys.exit(f"mutate: ctest cannot list the tests of {tree}:\n{done.stdout}{done.stderr}")
    listed = json.loads(done.stdout)
    tests = {}
    for t in listed["tests"]:
        if "command" not in t:
            continue
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        extra = dict(e.split("=", 1) for e in props.get("ENVIRONMENT", []))
        tests[t["name"]] = {"command": t["command"], "cwd": props.get("WORKING_DIRECTORY", str(tree)),
                            "env": extra, "labels": props.get("LABELS", []),
                            "timeout": float(props.get("TIMEOUT", 600))}
    return tests


def batches(tests, names):
    """The commands that run the tests `names`: a gtest program's cases in one run of it (a
    filter of all of them, stopping at the first failure), every other test as it is."""
    grouped, plain = {}, []
    for name in names:
        t = tests[name]
        filters = [a for a in t["command"] if a.startswith("--gtest_filter=")]
        if filters:
            rest = tuple(a for a in t["command"] if not a.startswith("--gtest_filter="))
            key = (rest, t["cwd"], tuple(sorted(t["env"].items())))
            grouped.setdefault(key, []).append(filters[0].split("=", 1)[1])
        else:
            plain.append(([*t["command"]], t["cwd"], t["env"], [name]))
    out = []
    for (rest, cwd, env, ), cases in grouped.items():
        out.append(([*rest, "--gtest_filter=" + ":".join(cases), "--gtest_fail_fast"], cwd,
                    dict(env), cases))
    return out + plain


def run_batches(batch_list, seconds, env=None):
    """'killed' at the first batch that fails or outlasts its time, else 'survived'."""
    for command, cwd, extra, names in batch_list:
        limit = seconds(names)
        try:
            done = run(command, cwd=cwd, timeout=limit, env={**(env or os.environ), **extra})
        except subprocess.TimeoutExpired:
            return "killed", f"{names[0]}: no end in {limit:.0f} s"
        if done.returncode != 0:
            return "killed", f"{names[0]}..: status {done.returncode}"
    return "survived", ""


def source_digest(*folders):
    h = hashlib.sha256()
    for folder in folders:
        for p in sorted((ROOT / folder).rglob("*")):
            # (The browser tests run none of the program's native lines.)
            if p.is_file() and "web" not in p.relative_to(ROOT).parts[:2]:
                h.update(str(p.relative_to(ROOT)).encode() + b"\0" + p.read_bytes())
    return h.hexdigest()


def relative(path, base):
    p = Path(path)
    if p.is_absolute():
        try:
            return str(p.resolve().relative_to(base))
        except ValueError:
            return None
    return str(p)


def coverage_map():
    """For each src/ line that the coverage build can run: the tests that run it (possibly none);
    and each test's time. Built once and kept while src/, tests/ and this script stay the same."""
    cache = OUT / "coverage.json"
    digest = source_digest("src", "tests", "CMakeLists.txt")
    if cache.exists():
        data = json.loads(cache.read_text())
        if data["digest"] == digest:
            return data
    tree = OUT / "coverage"
    print("mutate: which tests run which lines (the coverage build, each test alone)", flush=True)
    configure("coverage", ROOT, tree)
    done = build(tree, jobs=os.cpu_count())
    if done.returncode != 0:
        sys.exit("mutate: the coverage build failed:\n" + done.stdout[-4000:])
    tests = ctest_tests(tree)
    lines, seconds = {}, {}
    for name, t in sorted(tests.items()):
        for gcda in tree.rglob("*.gcda"):
            gcda.unlink()
        start = time.time()
        # What libgcov says of a run under a file size limit goes to a file, not to the
        # standard error the tests compare (as in the coverage test preset).
        done = run(t["command"], cwd=t["cwd"], env={**os.environ, **t["env"],
                                                    "GCOV_ERROR_FILE": str(tree / "libgcov-errors.log")})
        seconds[name] = time.time() - start
        if done.returncode != 0 and "SKIPPED" not in done.stdout:
            sys.exit(f"mutate: {name} fails on the unchanged sources:\n{done.stdout[-4000:]}")
        # (Not the counts of runs under a file size limit, which have no notes beside them.)
        gcdas = [str(p) for p in tree.rglob("*.gcda") if "lost-counts" not in p.parts]
        if not gcdas:
            continue
        report = must(["gcov", "--json-format", "--stdout", *gcdas], cwd=tree).stdout
        for doc in report.splitlines():
            if not doc.startswith("{"):
                continue
            for f in json.loads(doc)["files"]:
                name_of_file = relative(f["file"], ROOT)
                if not name_of_file or not name_of_file.startswith("src/"):
                    continue
                by_line = lines.setdefault(name_of_file, {})
                for entry in f["lines"]:
                    users = by_line.setdefault(str(entry["line_number"]), [])
                    if entry["count"] > 0 and name not in users:
                        users.append(name)
    data = {"digest": digest, "lines": lines, "seconds": seconds}
    cache.write_text(json.dumps(data))
    return data


def compile_arguments(entry):
    """A compile command of compile_commands.json without its output, dependency file and -c."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-c", "-MD", "-MMD"):
            out.append(a)
    return out


def compiled_lines(tree, root):
    """file -> set of its line numbers that the tree's compiler sees after preprocessing (a line
    in a branch of #if that this platform leaves out is not there), over all the tree's sources."""
    commands = json.loads((tree / "compile_commands.json").read_text())
    seen = {}
    for c in commands:
        done = run(compile_arguments(c) + ["-E", "-o", "-"], cwd=c["directory"])
        current, number = None, 0
        for text in done.stdout.split("\n"):
            m = re.match(r'# (\d+) "(.*)"', text)
            if m:
                number = int(m.group(1))
                current = relative(m.group(2) if os.path.isabs(m.group(2))
                                   else os.path.join(c["directory"], m.group(2)), root)
                continue
            if current and current.startswith("src/") and text.strip():
                seen.setdefault(current, set()).add(number)
            number += 1
    return seen


# The optimized tree of each platform, whose object code says whether a survivor is the same
# program: the release build here, the Windows and web builds as they ship.
OPTIMIZED = {"native": "release", "windows": "windows", "web": "web"}


@functools.lru_cache(maxsize=None)
def includers(src, name):
    """The sources under src/ of the copy `src` that `name` goes into: itself, and what includes
    it, directly or through other headers (#include "..." is relative to src/). Kept for the run:
    no mutant touches an #include."""
    texts = {str(p.relative_to(src)): p.read_text() for p in (src / "src").rglob("*")
             if p.suffix in (".cpp", ".h")}
    found, todo = {name}, [name]
    while todo:
        header = todo.pop()[len("src/"):]
        for other, text in texts.items():
            if other not in found and f'#include "{header}"' in text:
                found.add(other)
                todo.append(other)
    return found


class Worker:
    """A copy of the sources and build trees of its own (build/mutate/wN): native (sanitize
    preset), and, when a mutant needs them, windows and web. A mutant is written into the copy,
    built and tested there, and the copy's file is put back (its new time makes the next build
    compile it again: consecutive mutants of one file compile it once each)."""

    def __init__(self, number, shared):
        self.dir = OUT / f"w{number}"
        self.src = self.dir / "src"
        self.shared = shared
        self.trees = {}
        self.optimized = {}  # platform -> the compile commands of its optimized tree
        self.code = {}  # (platform, source) -> the unchanged source's object code

    def prepare(self):
        # The worktree's files (not build/ nor .git), copied where they differ, so that a tree
        # made by an earlier run rebuilds only what changed since.
        wanted = set()
        for path in ROOT.rglob("*"):
            name = path.relative_to(ROOT)
            if name.parts[0] in ("build", ".git") or not path.is_file():
                continue
            wanted.add(name)
            copy = self.src / name
            if not copy.exists() or copy.read_bytes() != path.read_bytes():
                copy.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(path, copy)
        for path in self.src.rglob("*"):
            name = path.relative_to(self.src)
            if path.is_file() and name.parts[0] != "build" and name not in wanted:
                path.unlink()

    def tree(self, platform):
        """The platform's tree, configured and built from the unchanged copy on first use."""
        if platform in self.trees:
            return self.trees[platform]
        tree = self.dir / platform
        if platform == "native":
            configure("sanitize", self.src, tree)
            targets = []
        elif platform == "windows":
            # One Wine prefix (the worktree's build/wine) for every worker.
            configure("windows", self.src, tree, f"-DCMAKE_CROSSCOMPILING_EMULATOR={WINE_RUN}")
            targets = ["konverter", "unit_tests"]
        else:
            configure("web", self.src, tree)
            targets = ["konverter"]
        done = build(tree, *targets)
        if done.returncode != 0:
            sys.exit(f"mutate: the {platform} build of the unchanged sources failed:\n"
                     + done.stdout[-4000:])
        self.trees[platform] = tree
        return tree

    def test(self, mutant, plan):
        # The file as the mutants were made from it, not as the copy holds it: a copy may have been
        # put back by an earlier run that was ended, or the worktree changed since.
        path = self.src / mutant.file
        original = mutant.text
        lines = original.split("\n")
        lines[mutant.number - 1] = mutant.mutated
        code = None
        try:
            path.write_text("\n".join(lines))
            verdict, why = plan(self)
            if verdict == "survived" and mutant.file.startswith("src/"):
                code = self.object_code(mutant, unchanged=False)
        finally:
            path.write_text(original)
        if code is not None and code == self.object_code(mutant, unchanged=True):
            return "equivalent", "the same optimized object code"
        return verdict, why

    def object_code(self, mutant, unchanged):
        """The optimized object code of every source of the mutant's platform that its file goes
        into, as the copy's file now stands, `unchanged` or mutated (None where it cannot be
        compiled). Compiled without debug information, which records where code came from, not
        what it does. The unchanged sources' code is kept for the run."""
        platform = mutant.platform
        if platform not in self.optimized:
            tree = self.dir / OPTIMIZED[platform]
            if platform == "native":
                configure("release", self.src, tree)
            else:
                self.tree(platform)
            self.optimized[platform] = json.loads((tree / "compile_commands.json").read_text())
        sources = includers(self.src, mutant.file)
        entries = [c for c in self.optimized[platform]
                   if relative(os.path.join(c["directory"], c["file"]), self.src) in sources]
        if not entries:
            return None
        code = []
        for c in entries:
            key = (platform, c["file"])
            if unchanged and key in self.code:
                code.append(self.code[key])
                continue
            out = self.dir / "object-code.o"
            done = run([*compile_arguments(c), "-g0", "-c", "-o", str(out)], cwd=c["directory"],
                       env=platform_env(platform, self.dir / platform))
            if done.returncode != 0:
                return None
            code.append(out.read_bytes())
            if unchanged:
                self.code[key] = code[-1]
        return code


class Mutant:
    def __init__(self, file, number, change, text, lines, mutated):
        """Line `number` of `file`, whose `text` is split in `lines`, made `mutated`."""
        self.file, self.number, self.change = file, number, change
        self.original, self.mutated = lines[number - 1], mutated
        self.text = text  # the whole file's text, unchanged
        self.key = (file, self.original.strip(), mutated.strip())
        # Which of the file's lines of this text it is, from 1.
        self.occurrence = [line.strip() for line in lines[:number]].count(self.key[1])
        self.platform = "native"
        self.tests = None  # the native tests that run its line; None: all of them
        self.verdict, self.why = None, ""


class Shared:
    """What the workers share: the coverage map, the per-worker test lists, the lock that keeps
    two workers from configuring at once (the first configure of a tree is the heaviest step)."""

    def __init__(self):
        self.coverage = None
        self.lock = threading.Lock()
        self.tests = {}  # (worker dir, platform) -> ctest_tests
        self.js_seconds = {}

    def tests_of(self, worker, platform, env=None):
        key = (worker.dir, platform)
        if key not in self.tests:
            tests = ctest_tests(worker.tree(platform), env)
            # The differential test's dialogues and the oracle's answers, made once (the
            # oracle's exact arithmetic is most of the test's time) and read by every mutant.
            if "Differential" in tests:
                command = tests["Differential"]["command"]
                at = next(i for i, a in enumerate(command) if a.endswith("differential.py")) + 1
                command[at:at] = ["--seed", str(DIFFERENTIAL_SEED),
                                  "--cases", str(OUT / f"differential-{platform}.json")]
            self.tests[key] = tests
        return self.tests[key]


def platform_env(platform, tree):
    """The environment a platform's tests run in."""
    if platform == "windows":
        return dict(os.environ, KONVERTER_TARGET="windows",
                    KONVERTER_CMD=f"{WINE_RUN} {tree / 'konverter.exe'}")
    if platform == "web":
        return dict(os.environ, NODE_PATH="/usr/share/nodejs")
    return dict(os.environ)


def differential_cases(worker, shared, platform):
    """The differential test's dialogues for the platform's mutants, made by one run on the
    unchanged sources (which must pass)."""
    tree = worker.tree(platform)
    env = platform_env(platform, tree)
    tests = shared.tests_of(worker, platform, env)
    if "Differential" not in tests:
        return
    t = tests["Differential"]
    done = run(t["command"], cwd=t["cwd"], env={**env, **t["env"]})
    if done.returncode != 0:
        sys.exit(f"mutate: the differential test fails on the unchanged {platform} build:\n"
                 + done.stdout[-4000:])


def by_time(batch_list, seconds):
    return sorted(batch_list, key=lambda b: sum(seconds.get(n, 1) for n in b[3]))


def native_plan(mutant, shared):
    def plan(worker):
        tree = worker.tree("native")
        tests = shared.tests_of(worker, "native")
        names = [n for n in (mutant.tests or tests) if n in tests]
        targets = {"unit_tests" if Path(tests[n]["command"][0]).name == "unit_tests"
                   else "konverter" for n in names}
        if build(tree, *sorted(targets)).returncode != 0:
            return "did not compile", ""
        seconds = shared.coverage["seconds"]
        limit = lambda ns: SLOWDOWN * sum(seconds.get(n, 10) for n in ns) + MARGIN
        return run_batches(by_time(batches(tests, names), seconds), limit)
    return plan


def windows_plan(mutant, shared):
    def plan(worker):
        tree = worker.tree("windows")
        if build(tree, "konverter", "unit_tests").returncode != 0:
            return "did not compile", ""
        env = platform_env("windows", tree)
        own = shared.tests_of(worker, "windows", env)
        native = shared.tests_of(worker, "native")
        limit = lambda ns: 600 if "Differential" in ns else 300
        order = ([b for b in batches(own, own) if "Golden" in b[3]]
                 + [b for b in batches(own, own) if "Golden" not in b[3]
                    and "Differential" not in b[3]]
                 + batches(native, [n for n, t in native.items() if "e2e" in t["labels"]])
                 + [b for b in batches(own, own) if "Differential" in b[3]])
        return run_batches(order, limit, env)
    return plan


def web_plan(mutant, shared):
    def plan(worker):
        tree = worker.tree("web")
        env = platform_env("web", tree)
        if run(["cmake", "--build", str(tree), "--target", "konverter"], env=env).returncode:
            return "did not compile", ""
        own = shared.tests_of(worker, "web", env)
        # The golden sessions first: they take a second, the differential test a minute.
        order = sorted(batches(own, own), key=lambda b: "Differential" in b[3])
        return run_batches(order, lambda ns: 600, env)
    return plan


def version():
    return re.search(r"project\(konverter VERSION ([\d.]+)",
                     (ROOT / "CMakeLists.txt").read_text()).group(1)


def page_env(worker):
    home = worker.dir / "home"
    home.mkdir(exist_ok=True)
    return dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                XDG_CACHE_HOME=str(home / ".cache"), NODE_PATH="/usr/share/nodejs",
                KONVERTER_WAIT_SCALE="0.25",
                KONVERTER_NODE_MODULES=str(ROOT / "build" / "web" / "npm" / "node_modules"))


def build_page(worker):
    """The page and the site from the copy's web/ and the worker's web tree's program."""
    tree = worker.tree("web")
    out = worker.src / "build" / "web"
    out.mkdir(parents=True, exist_ok=True)
    obj = out / "obj"
    if not obj.exists():
        obj.symlink_to(tree)
    program = [str(tree / "konverter.js"), str(tree / "konverter.wasm")]
    for script, target in (("web-page.py", out / "konverter.html"), ("web-site.py", out / "site")):
        done = run(["python3", str(worker.src / "scripts" / script), version(), *program,
                    str(target)], cwd=worker.src, env=page_env(worker))
        if done.returncode != 0:
            return False
    return True


def first_failure(cmd, cwd, env, limit):
    """Runs a browser test file until its first failing test (node --test's report says "not ok"
    at the start of a line), its end, or `limit` seconds: the failure's line, "no end", or None
    when every test passed. The browser goes with the test runner (kill_tree)."""
    with subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                          start_new_session=True) as proc:
        def stop():
            kill_tree(proc.pid)
        timer = threading.Timer(limit, stop)
        timer.start()
        failure = None
        try:
            for text in proc.stdout:
                if text.startswith(b"not ok"):
                    failure = text.decode(errors="replace").strip()
                    break
            if failure is None:
                proc.wait()  # (the timer ends a runner that does not end)
        finally:
            timed_out = not timer.is_alive()
            timer.cancel()
            status = proc.poll()
            stop()  # what is left: a browser, a failing runner
            proc.wait()
        if failure:
            return failure
        if timed_out:
            return "no end"
        return None if status == 0 else f"status {status}"


def page_tests(worker, names, seconds):
    for name in names:
        limit = SLOWDOWN * seconds.get(name, 60) + MARGIN
        failure = first_failure(["node", "--test", f"tests/web/{name}.test.mjs"], worker.src,
                                page_env(worker), limit)
        if failure == "no end":
            return "killed", f"{name}: no end in {limit:.0f} s"
        if failure:
            return "killed", f"{name}: {failure[:120]}"
    return "survived", ""


def js_plan(mutant, shared):
    def plan(worker):
        if not build_page(worker):
            return "did not compile", ""
        names = sorted(JS_TESTS[mutant.file], key=lambda n: shared.js_seconds.get(n, 60))
        return page_tests(worker, names, shared.js_seconds)
    return plan


def load_survivors():
    """(file, line text, mutated text) -> the occurrences judged (None: every line of the text)."""
    if not SURVIVORS.exists():
        return {}
    judged = collections.defaultdict(set)
    for entry in json.loads(SURVIVORS.read_text())["survivors"]:
        judged[(entry["file"], entry["line"], entry["mutant"])].add(entry.get("occurrence"))
    return judged


def is_judged(m, judged):
    occurrences = judged.get(m.key, ())
    return None in occurrences or m.occurrence in occurrences


def all_mutants(pattern):
    files = sorted(p for p in ROOT.glob("src/**/*") if p.suffix in (".cpp", ".h"))
    files += [ROOT / name for name in JS_TESTS]
    files = [p for p in files if fnmatch.fnmatch(str(p.relative_to(ROOT)), pattern)]
    result = []
    for path in files:
        text = path.read_text()
        lines = text.split("\n")
        for number, change, mutated in mutants_of(path):
            result.append(Mutant(str(path.relative_to(ROOT)), number, change, text, lines,
                                 mutated))
    return files, result


def platform_lines(worker0, platforms):
    """platform -> file -> lines it compiles; kept in build/mutate/lines.json while src/ and the
    build files stay the same."""
    cache = OUT / "lines.json"
    digest = source_digest("src", "tests", "cmake", "CMakeLists.txt", "CMakePresets.json")
    data = json.loads(cache.read_text()) if cache.exists() else {}
    if data.get("digest") != digest:
        data = {"digest": digest}
    for platform in platforms:
        if platform in data:
            continue
        tree = worker0.dir / platform
        preset = {"native": "sanitize", "windows": "windows", "web": "web"}[platform]
        extra = [f"-DCMAKE_CROSSCOMPILING_EMULATOR={WINE_RUN}"] if platform == "windows" else []
        configure(preset, worker0.src, tree, *extra)
        data[platform] = {f: sorted(ls) for f, ls in compiled_lines(tree, worker0.src).items()}
        cache.write_text(json.dumps(data))
    return {p: {f: set(ls) for f, ls in data[p].items()} for p in platforms}


def plan_mutants(mutants, shared, lines):
    for m in mutants:
        if m.file.startswith("web/"):
            m.platform, m.plan = "page", js_plan(m, shared)
            continue
        where = [p for p in ("native", "windows", "web") if m.number in lines[p].get(m.file, ())]
        if not where:
            m.platform, m.verdict = None, "did not compile"
            m.why = "no platform compiles this line"
            continue
        m.platform = where[0]
        if m.platform == "native":
            covered = shared.coverage["lines"].get(m.file, {}).get(str(m.number))
            if covered == []:
                m.verdict, m.why = "uncovered", "no test runs this line"
            m.tests = covered or None
            m.plan = native_plan(m, shared)
        else:
            m.plan = {"windows": windows_plan, "web": web_plan}[m.platform](m, shared)


def report(mutants, judged, seconds, jobs):
    columns = ("killed", "survived", "judged", "equivalent", "uncovered", "did not compile")
    def tally(key):
        table = collections.OrderedDict()
        for m in mutants:
            row = table.setdefault(key(m), collections.Counter())
            verdict = m.verdict
            if verdict in ("survived", "uncovered") and is_judged(m, judged):
                verdict = "judged"
            row[verdict] += 1
        return table
    for title, key in (("file", lambda m: m.file),
                       ("folder", lambda m: str(Path(m.file).parent))):
        print(f"\n{title:42}" + "".join(f"{c:>10}" for c in
                                          ("killed", "survived", "judged", "same code",
                                           "uncovered", "no build")))
        total = collections.Counter()
        for name, row in tally(key).items():
            total.update(row)
            print(f"{name:42}" + "".join(f"{row[c]:10}" for c in columns))
        print(f"{'all':42}" + "".join(f"{total[c]:10}" for c in columns))
    tested = [m for m in mutants if m.verdict in ("killed", "survived", "equivalent")]
    killed = sum(m.verdict == "killed" for m in mutants)
    open_ = [m for m in mutants
             if m.verdict in ("survived", "uncovered") and not is_judged(m, judged)]
    meaningful = killed + len(open_)
    print(f"\nmutate: {len(mutants)} mutants in {seconds / 60:.1f} min on {jobs} workers; "
          f"{len(tested)} built and tested, {len(tested) / max(seconds, 1) * 60:.1f} a minute "
          f"({len(tested) / max(seconds, 1) * 60 / jobs:.1f} per worker)")
    if meaningful:
        print(f"mutate: {killed} of {meaningful} meaningful mutants killed "
              f"({100 * killed / meaningful:.1f}%); "
              f"{sum(m.verdict == 'did not compile' for m in mutants)} did not compile; "
              f"{sum(m.verdict == 'equivalent' for m in mutants)} survivors with the same "
              "optimized object code and the judged survivors left out")
    if open_:
        print("\nnot judged (a test to add, or a reason in tests/mutation-survivors.json):")
        for m in sorted(open_, key=lambda m: (m.file, m.number)):
            print(f"  {m.file}:{m.number}: {m.change} [{m.verdict}, {m.platform}]\n"
                  f"      {m.original.strip()}\n   -> {m.mutated.strip()}")
    stale = [m for m in mutants if is_judged(m, judged) and m.verdict == "killed"]
    if stale:
        print("\njudged survivors that a test kills now (take them out of the file):")
        for m in stale:
            print(f"  {m.file}:{m.number}: {m.change}")


def main():
    global OUT
    # A kill puts the copies' files back too (the finally in Worker.test runs).
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--files", default="src/*",
                        help="glob of files to mutate (src/*; web/* for the page's scripts)")
    parser.add_argument("--line", type=int, default=None, help="only the mutants of this line")
    parser.add_argument("--sample", type=int, default=None, help="mutants to try (default: all)")
    parser.add_argument("--seed", type=int, default=None, help="of the sample")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="workers (default: cores)")
    parser.add_argument("--again", type=Path, default=None,
                        help="an earlier run's results.json: its verdicts kept but for survivors "
                        "and the mutants it did not see, which run again")
    parser.add_argument("--list", action="store_true", help="list the mutants, run nothing")
    parser.add_argument("--out", type=Path, default=None,
                        help="the workers' folder (default build/mutate; another for a second run)")
    args = parser.parse_args()
    OUT = (args.out or OUT).resolve()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2 ** 32)

    files, mutants = all_mutants(args.files)
    if args.line is not None:
        mutants = [m for m in mutants if m.number == args.line]
    kept = {}
    if args.again is not None:
        # An earlier run's verdicts, by file, line text, mutated text and occurrence (as the
        # judged survivors are: the lines may move). A mutant it killed, or that had the same code
        # or did not compile, keeps its verdict; one that survived it, and one it did not see (a
        # line added or changed since), runs again.
        kept = {(r["file"], r["line"], r["mutant"], r.get("occurrence")): r
                for r in json.loads(args.again.read_text())
                if r["verdict"] not in ("survived", "uncovered")}
    if args.sample is not None and args.sample < len(mutants):
        mutants = random.Random(seed).sample(mutants, args.sample)
    mutants.sort(key=lambda m: (m.file, m.number))
    print(f"mutate: seed {seed}, {len(mutants)} mutants in {len(files)} files", flush=True)
    if args.list:
        for m in mutants:
            print(f"  {m.file}:{m.number}: {m.change}")
        return 0

    start = time.time()
    OUT.mkdir(parents=True, exist_ok=True)
    # Emscripten's JavaScript optimizer finds its acorn among Debian's Node modules (as the web
    # preset's environment says).
    os.environ.setdefault("NODE_PATH", "/usr/share/nodejs")
    shared = Shared()
    workers = [Worker(i, shared) for i in range(args.jobs)]
    for w in workers:
        w.prepare()
    if any(m.file.startswith("src/") for m in mutants):
        shared.coverage = coverage_map()
        platforms = ["native"]
        native = platform_lines(workers[0], platforms)["native"]
        if any(m.number not in native.get(m.file, ()) for m in mutants if m.file.startswith("src/")):
            platforms += ["windows", "web"]
        lines = platform_lines(workers[0], platforms)
        lines.setdefault("windows", {})
        lines.setdefault("web", {})
    else:
        lines = {}
    if any(m.file.startswith("web/") for m in mutants):
        if not (ROOT / "build" / "web" / "npm" / "node_modules").exists():
            npm = ROOT / "build" / "web" / "npm"
            npm.mkdir(parents=True, exist_ok=True)
            for name in ("package.json", "package-lock.json"):
                shutil.copy(ROOT / "tests" / "web" / name, npm)
            must(["npm", "ci", "--ignore-scripts", "--no-audit", "--no-fund", "--loglevel=error"],
                 cwd=npm, env=dict(os.environ, npm_config_cache=str(npm / "cache")))
    plan_mutants(mutants, shared, lines)
    for m in mutants:
        earlier = kept.get(m.key + (m.occurrence,))
        if earlier:
            m.verdict, m.platform = earlier["verdict"], earlier["platform"]
            m.why = "as in the earlier run"

    # Every worker's trees built before the clock starts (in parallel: a tree a core).
    needed = sorted({m.platform for m in mutants if m.verdict is None} - {"page"}
                    | ({"web"} if any(m.platform == "page" for m in mutants) else set()))
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        for future in [pool.submit(lambda w: [w.tree(p) for p in needed], w) for w in workers]:
            future.result()
    for platform in needed:
        differential_cases(workers[0], shared, platform)
    # Each browser test's time on the unchanged page, for the limits of the mutants' runs: run by
    # every worker at once, as the mutants' tests will be, the longest of them, so that a limit
    # allows for the load the workers share and a test slowed by it is not taken for a hang.
    js_names = sorted({n for m in mutants if m.verdict is None and m.file in JS_TESTS
                       for n in JS_TESTS[m.file]})

    def unchanged_times(worker):
        if not build_page(worker):
            sys.exit("mutate: the page of the unchanged sources does not build")
        times = {}
        for name in js_names:
            begun = time.time()
            verdict, why = page_tests(worker, [name], {name: 120})
            if verdict != "survived":
                sys.exit(f"mutate: {name}.test.mjs fails on the unchanged page ({why})")
            times[name] = time.time() - begun
        return times
    if js_names:
        with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
            for times in pool.map(unchanged_times, workers):
                for name, seconds in times.items():
                    shared.js_seconds[name] = max(shared.js_seconds.get(name, 0), seconds)
    todo = collections.deque(m for m in mutants if m.verdict is None)
    if kept:
        print(f"mutate: {sum(m.why == 'as in the earlier run' for m in mutants)} verdicts as in "
              f"{args.again}",
              flush=True)
    print(f"mutate: {len(todo)} to build and test, "
          f"{sum(m.verdict == 'uncovered' for m in mutants)} on lines no test runs, "
          f"{sum(m.verdict == 'did not compile' for m in mutants)} on lines no platform compiles "
          f"({time.time() - start:.0f} s to prepare)", flush=True)
    done = [0]
    lock = threading.Lock()
    first = time.time()
    cpu_before = resource.getrusage(resource.RUSAGE_CHILDREN)

    def work(worker):
        while True:
            with lock:
                if not todo:
                    return
                m = todo.popleft()
            begun = time.time()
            m.verdict, m.why = worker.test(m, m.plan)
            m.seconds = time.time() - begun
            with lock:
                done[0] += 1
                print(f"[{done[0]}/{len(mutants)}] {m.file}:{m.number}: {m.change}: {m.verdict}"
                      f" ({m.platform}{', ' + m.why if m.why else ''})", flush=True)

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        try:
            for future in [pool.submit(work, w) for w in workers]:
                future.result()
        except BaseException:
            # The workers end with the mutant in hand, and put its file back.
            with lock:
                todo.clear()
            raise
    elapsed = time.time() - first
    cpu_after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (cpu_after.ru_utime + cpu_after.ru_stime) - (cpu_before.ru_utime + cpu_before.ru_stime)
    judged = load_survivors()
    report(mutants, judged, elapsed, len(workers))
    # The processor time says what a run costs whatever else the machine is doing: on an idle
    # machine the run takes about this time divided by the cores.
    tested = [m for m in mutants if getattr(m, "seconds", None) is not None]
    if tested:
        print(f"mutate: processor time of the builds and tests {cpu / 60:.1f} min, "
              f"{cpu / len(tested):.1f} s a mutant built; by verdict (s a mutant, wall): " +
              ", ".join(f"{v} {sum(m.seconds for m in tested if m.verdict == v) / n:.1f} ({n})"
                        for v in ("killed", "survived", "equivalent", "did not compile")
                        if (n := sum(m.verdict == v for m in tested))))
    results = [{"file": m.file, "number": m.number, "change": m.change, "line": m.key[1],
                "mutant": m.key[2], "occurrence": m.occurrence, "verdict": m.verdict,
                "platform": m.platform, "why": m.why}
               for m in mutants]
    (OUT / "results.json").write_text(json.dumps(results, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
