#!/usr/bin/env python3
"""Mutation testing: plants one fault at a time in the sources and checks that a test notices.

Each mutant changes one line of a file under src/ (or of the page's web/page.js and web/sw.js):
a relational, equality, logical or arithmetic operator swapped, an integer constant made 0, 1 or
-1, a condition negated, a statement or a return removed, or a break or continue inserted in a
loop. A mutant is killed (a test failed, crashed or timed out), survived (every test it can reach
passed), equivalent (survived, and its optimized object code is the unchanged sources'),
uncovered (no test runs its line: counted as survived, not built), or did not compile.

How it goes fast: one worker per core, each with a copy of the sources and build trees of its own
in build/mutate/wN, where a mutant rebuilds only what its file touches; the native trees are the
sanitize preset's (Debug under ASan and UBSan: quick to compile, and a mutant that makes the
program's behaviour undefined fails there). The coverage preset, built once, says which tests
run each line (gcov after each test alone); a mutant runs only those, the quickest first, and
stops at the first failure. A line that only one platform compiles (found by preprocessing each
platform's sources) is tested there: the Windows build under Wine, the web build under Node. The
page's scripts are tested by the browser tests that use them. Which tests run which line and
which lines each platform compiles are kept in build/mutate (coverage.json, lines.json) while
the files that shape them stay the same: src/, tests/ (but the browser tests), cmake/,
desktop/, CMakeLists.txt, CMakePresets.json and this script.

Survivors judged harmless (an equivalent change; a fast path switched off where the general path
gives the same bytes) are listed in tests/mutation-survivors.json with the reason, keyed by file,
the line's text and the mutated text (and, where the file has that line more than once, which of
them: "occurrence", from 1); a run reports the others as not judged, the judged entries of its
files that match no mutant any more as stale, and those a test now kills. --prune-stale runs
nothing and takes the stale entries out of the file, and with --again RESULTS those that run
killed too. The sources in the worktree are never changed. On demand only, not in CI:

    scripts/mutate.py [--files GLOB] [--line N] [--again RESULTS] [--sample N] [--seed N]
                      [--jobs N] [--list] [--prune-stale] [--out DIR]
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
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time
import types
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "build" / "mutate"
SURVIVORS = ROOT / "tests" / "mutation-survivors.json"
WINE_RUN = ROOT / "scripts" / "lib" / "wine-run"
NODE_MODULES = ROOT / "build" / "web" / "npm"
# What the caches depend on (the browser tests and the judged survivors aside).
CACHE_KEY = ("src", "tests", "cmake", "desktop", "CMakeLists.txt", "CMakePresets.json",
             "scripts/mutate.py")
CACHE_KEY_LEAVES_OUT = ("tests/web", "tests/mutation-survivors.json")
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
# The preset of each platform's trees for the mutants' tests, and of its optimized tree, whose
# object code says whether a survivor is the same program (the build as it ships).
PRESET = {"native": "sanitize", "windows": "windows", "web": "web"}
OPTIMIZED = {"native": "release", "windows": "windows", "web": "web"}
# What each platform's tree builds (native: all of it), at first and for each mutant.
TARGETS = {"native": [], "windows": ["konverter", "unit_tests"], "web": ["konverter"]}
VERDICTS = ("killed", "survived", "judged", "equivalent", "uncovered", "did not compile")

SWAPS = [(" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "),
         (" == ", " != "), (" != ", " == "), (" && ", " || "), (" || ", " && "),
         (" + ", " - "), (" - ", " + "), (" * ", " / "), (" / ", " * "),
         ("++", "--"), ("--", "++"), (" === ", " !== "), (" !== ", " === ")]
INTEGER = re.compile(r"(?<![\w.])(\d+)(?![\w.'])")
CONDITION = re.compile(r"\b(if|while) \(")
LOOP = re.compile(r"^\s*(for|while) \(.*\{\s*$|^\s*do \{\s*$")


def code_lines(text):
    """Each line of `text` with its comments and the contents of its string and character
    literals blanked, so that mutants touch code only (same length: positions stay valid)."""
    result, in_comment = [], False
    for line in text.split("\n"):
        out, quote, i = [], None, 0
        while i < len(line):
            c = line[i]
            if in_comment:
                in_comment = not line.startswith("*/", i)
                out.append(" " if in_comment else "  ")
                i += 1 if in_comment else 2
                continue
            if quote:
                if c == "\\":
                    out.append("__")
                    i += 2
                    continue
                out.append(c if c == quote else "_")
                quote = None if c == quote else quote
            elif c in "\"'`":
                quote = c
                out.append(c)
            elif line.startswith("//", i):
                break
            elif line.startswith("/*", i):
                in_comment = True
                out.append("  ")
                i += 2
                continue
            else:
                out.append(c)
            i += 1
        result.append("".join(out)[:len(line)].ljust(len(line)))
    return result


def matching_paren(code, start):
    depth = 0
    for i in range(start, len(code)):
        depth += {"(": 1, ")": -1}.get(code[i], 0)
        if depth == 0:
            return i
    return None


def mutants_of(text):
    """(line number, description, new line) for every mutant of a file's `text`."""
    result = []
    loops = []  # brace depths at which the enclosing loops' bodies start
    blocks = []  # what each open brace opened: "namespace", "type" or "code"
    for number, (line, code) in enumerate(zip(text.split("\n"), code_lines(text)), 1):
        stripped = code.strip()
        if stripped and not stripped.startswith("#") and "static_assert" not in stripped:
            for old, new in SWAPS:
                if old in ("++", "--") and "operator" in code:
                    continue
                for m in re.finditer(re.escape(old), code):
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
                    mutated = line[:m.end()] + "!(" + line[m.end():close] + ")" + line[close:]
                    result.append((number, f"{m.group(1)} condition negated", mutated))
            statement = stripped.endswith(";") and not stripped.startswith(
                ("case ", "default", "using ", "namespace", "struct ", "class ", "enum "))
            if statement and code.count("(") == code.count(")") and "{" not in code:
                indent = line[:len(line) - len(line.lstrip())]
                if blocks and blocks[-1] == "code":
                    removed = "return" if stripped.startswith("return ") else "statement"
                    result.append((number, f"{removed} removed", indent + ";"))
                if loops and len(blocks) >= loops[-1]:
                    for word in ("break", "continue"):
                        result.append((number, f"{word} inserted",
                                       f"{indent}{word}; {line.lstrip()}"))
        if LOOP.match(code):
            loops.append(len(blocks) + 1)
        kind = ("namespace" if "namespace" in code else
                "type" if re.search(r"\b(class|struct|enum)\b", code) and "(" not in code
                else "code")
        for c in code:
            if c == "{":
                blocks.append(kind)
            elif c == "}" and blocks:
                blocks.pop()
        while loops and len(blocks) < loops[-1]:
            loops.pop()
    return result


class Mutant:
    def __init__(self, file, number, change, lines, text, mutated):
        """Line `number` of `file`, whose `text` is split in `lines`, made `mutated`."""
        self.file, self.number, self.change = file, number, change
        self.original, self.mutated = lines[number - 1], mutated
        self.text = text  # the whole file's text, unchanged
        self.key = (file, self.original.strip(), mutated.strip())
        # Which of the file's lines of this text it is, from 1.
        self.occurrence = [line.strip() for line in lines[:number]].count(self.key[1])
        self.platform = None
        self.tests = None  # the native tests that run its line; None: all of them
        self.verdict, self.why, self.seconds = None, "", None


def mutable_files(pattern):
    files = sorted(p for p in ROOT.glob("src/**/*") if p.suffix in (".cpp", ".h"))
    files += [ROOT / name for name in JS_TESTS]
    return [p for p in files if fnmatch.fnmatch(str(p.relative_to(ROOT)), pattern)]


def all_mutants(files):
    result = []
    for path in files:
        text = path.read_text()
        lines = text.split("\n")
        for number, change, mutated in mutants_of(text):
            result.append(Mutant(str(path.relative_to(ROOT)), number, change, lines, text,
                                 mutated))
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


def must(cmd, what=None, **kwargs):
    done = run(cmd, **kwargs)
    if done.returncode != 0:
        sys.exit(f"mutate: {what or shlex.join(map(str, cmd))} failed:\n{done.stdout[-4000:]}")
    return done


def configure(preset, source, tree, *options):
    """A tree of `preset` from `source` in `tree` (Ninja, compile_commands.json, no warnings as
    errors: a mutant that only warns is still tested), made once."""
    if preset == "windows":
        # One Wine prefix (the worktree's build/wine) for every tree.
        options += (f"-DCMAKE_CROSSCOMPILING_EMULATOR={WINE_RUN}",)
    if not (tree / "build.ninja").exists():
        must(["cmake", "-S", str(source), "--preset", preset, "-B", str(tree), "-G", "Ninja",
              "-DKONVERTER_WERROR=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *options])


def build(tree, *targets, jobs=1, env=None):
    return run(["cmake", "--build", str(tree), "-j", str(jobs),
                *(["--target", *targets] if targets else [])], env=env)


def ctest_tests(tree, env=None):
    """name -> {command, cwd, env, labels} of the tree's tests (gtest's listed now)."""
    # (Standard output alone: what listing gtest's cases says goes to standard error.)
    done = subprocess.run(["ctest", "--test-dir", str(tree), "--show-only=json-v1"], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    if done.returncode != 0 or not done.stdout.startswith("{"):
        sys.exit(f"mutate: ctest cannot list the tests of {tree}:\n{done.stdout}{done.stderr}")
    tests = {}
    for t in json.loads(done.stdout)["tests"]:
        if "command" in t:
            props = {p["name"]: p["value"] for p in t.get("properties", [])}
            tests[t["name"]] = {
                "command": t["command"], "cwd": props.get("WORKING_DIRECTORY", str(tree)),
                "env": dict(e.split("=", 1) for e in props.get("ENVIRONMENT", [])),
                "labels": props.get("LABELS", [])}
    return tests


def batches(tests, names):
    """(command, cwd, env, names) that run the tests `names`: a gtest program's cases in one run
    of it (a filter of all of them, stopping at the first failure), every other test as it is."""
    grouped, plain = {}, []
    for name in names:
        t = tests[name]
        filters = [a for a in t["command"] if a.startswith("--gtest_filter=")]
        if filters:
            rest = tuple(a for a in t["command"] if not a.startswith("--gtest_filter="))
            key = (rest, t["cwd"], tuple(sorted(t["env"].items())))
            grouped.setdefault(key, []).append(filters[0].split("=", 1)[1])
        else:
            plain.append((t["command"], t["cwd"], t["env"], [name]))
    return [([*rest, "--gtest_filter=" + ":".join(cases), "--gtest_fail_fast"], cwd, dict(env),
             cases) for (rest, cwd, env), cases in grouped.items()] + plain


def run_batches(batch_list, limit, env):
    """'killed' at the first batch that fails or outlasts `limit(names)` seconds, else
    'survived'."""
    for command, cwd, extra, names in batch_list:
        seconds = limit(names)
        try:
            done = run(command, cwd=cwd, timeout=seconds, env={**env, **extra})
        except subprocess.TimeoutExpired:
            return "killed", f"{names[0]}: no end in {seconds:.0f} s"
        if done.returncode != 0:
            return "killed", f"{names[0]}..: status {done.returncode}"
    return "survived", ""


def cache_digest():
    """The key of the caches: every file they depend on, name and bytes."""
    h = hashlib.sha256()
    for name in CACHE_KEY:
        path = ROOT / name
        for p in sorted(path.rglob("*") if path.is_dir() else [path]):
            rel = p.relative_to(ROOT).as_posix()
            if p.is_file() and not any(rel == o or rel.startswith(o + "/")
                                       for o in CACHE_KEY_LEAVES_OUT):
                h.update(rel.encode() + b"\0" + p.read_bytes() + b"\0")
    return h.hexdigest()


def cached(name, digest):
    """The cache `name` of build/mutate if it was made from the files as they are now, else a
    new one."""
    path = OUT / name
    data = json.loads(path.read_text()) if path.exists() else {}
    return data if data.get("digest") == digest else {"digest": digest}


def relative(path, base):
    p = Path(path)
    if p.is_absolute():
        try:
            return str(p.resolve().relative_to(base))
        except ValueError:
            return None
    return str(p)


def coverage_map(digest, jobs):
    """For each src/ line that the coverage build can run: the tests that run it (possibly none);
    and each test's time."""
    data = cached("coverage.json", digest)
    if "lines" in data:
        return data
    tree = OUT / "coverage"
    print("mutate: which tests run which lines (the coverage build, each test alone)", flush=True)
    configure("coverage", ROOT, tree)
    must(["cmake", "--build", str(tree), "-j", str(jobs)], what="the coverage build")
    lines, seconds = {}, {}
    for name, t in sorted(ctest_tests(tree).items()):
        for gcda in tree.rglob("*.gcda"):
            gcda.unlink()
        start = time.time()
        # What libgcov says of a run under a file size limit goes to a file, not to the
        # standard error the tests compare (as in the coverage test preset).
        errors = str(tree / "libgcov-errors.log")
        done = run(t["command"], cwd=t["cwd"],
                   env={**os.environ, **t["env"], "GCOV_ERROR_FILE": errors})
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
                file = relative(f["file"], ROOT)
                if not file or not file.startswith("src/"):
                    continue
                by_line = lines.setdefault(file, {})
                for entry in f["lines"]:
                    users = by_line.setdefault(str(entry["line_number"]), [])
                    if entry["count"] > 0 and name not in users:
                        users.append(name)
    data.update(lines=lines, seconds=seconds)
    (OUT / "coverage.json").write_text(json.dumps(data))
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
    """file -> sorted line numbers that the tree's compiler sees after preprocessing (a line in a
    branch of #if that this platform leaves out is not there), over all the tree's sources."""
    seen = {}
    for c in json.loads((tree / "compile_commands.json").read_text()):
        done = run(compile_arguments(c) + ["-E", "-o", "-"], cwd=c["directory"])
        current, number = None, 0
        for text in done.stdout.split("\n"):
            m = re.match(r'# (\d+) "(.*)"', text)
            if m:
                number = int(m.group(1))
                current = relative(os.path.join(c["directory"], m.group(2)), root)
                continue
            if current and current.startswith("src/") and text.strip():
                seen.setdefault(current, set()).add(number)
            number += 1
    return {f: sorted(ls) for f, ls in seen.items()}


def platform_lines(worker, digest, mutants):
    """platform -> file -> the lines it compiles: the native build's, and where a mutant's line
    is not among them, the Windows and web builds' too."""
    data = cached("lines.json", digest)

    def of(platform):
        if platform not in data:
            tree = worker.dir / platform
            configure(PRESET[platform], worker.src, tree)
            data[platform] = compiled_lines(tree, worker.src)
            (OUT / "lines.json").write_text(json.dumps(data))
        return {f: set(ls) for f, ls in data[platform].items()}
    lines = {"native": of("native"), "windows": {}, "web": {}}
    if any(m.number not in lines["native"].get(m.file, ()) for m in mutants):
        lines.update(windows=of("windows"), web=of("web"))
    return lines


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


def version():
    return re.search(r"project\(konverter VERSION ([\d.]+)",
                     (ROOT / "CMakeLists.txt").read_text()).group(1)


def first_failure(cmd, cwd, env, limit):
    """Runs a browser test file until its first failing test (node --test's report says "not ok"
    at the start of a line), its end, or `limit` seconds: the failure's line, "no end", or None
    when every test passed. The browser goes with the test runner (kill_tree)."""
    with subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                          start_new_session=True) as proc:
        timer = threading.Timer(limit, kill_tree, [proc.pid])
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
            kill_tree(proc.pid)  # what is left: a browser, a failing runner
            proc.wait()
        if failure:
            return failure
        if timed_out:
            return "no end"
        return None if status == 0 else f"status {status}"


class Worker:
    """A copy of the sources and build trees of its own (build/mutate/wN): native (sanitize
    preset), and, when a mutant needs them, windows and web. A mutant is written into the copy,
    built and tested there, and the copy's file is put back (its new time makes the next build
    compile it again: consecutive mutants of one file compile it once each)."""

    def __init__(self, number, shared):
        self.dir = OUT / f"w{number}"
        self.src = self.dir / "src"
        self.shared = shared  # coverage: coverage_map(); js_seconds: browser test -> seconds
        self.trees = {}
        self.tests = {}  # platform -> ctest_tests, the differential test's dialogues fixed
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
        if platform not in self.trees:
            tree = self.dir / platform
            configure(PRESET[platform], self.src, tree)
            done = build(tree, *TARGETS[platform], env=self.env(platform))
            if done.returncode != 0:
                sys.exit(f"mutate: the {platform} build of the unchanged sources failed:\n"
                         + done.stdout[-4000:])
            self.trees[platform] = tree
        return self.trees[platform]

    def env(self, platform):
        """The environment a platform's builds and tests run in."""
        if platform == "windows":
            return dict(os.environ, KONVERTER_TARGET="windows",
                        KONVERTER_CMD=f"{WINE_RUN} {self.dir / 'windows' / 'konverter.exe'}")
        if platform == "page":
            home = self.dir / "home"
            home.mkdir(exist_ok=True)
            return dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                        XDG_CACHE_HOME=str(home / ".cache"), KONVERTER_WAIT_SCALE="0.25",
                        KONVERTER_NODE_MODULES=str(NODE_MODULES / "node_modules"))
        return dict(os.environ)

    def tests_of(self, platform):
        if platform not in self.tests:
            tests = ctest_tests(self.tree(platform), self.env(platform))
            # The differential test's dialogues and the oracle's answers, made once (the
            # oracle's exact arithmetic is most of the test's time) and read by every mutant.
            if "Differential" in tests:
                command = tests["Differential"]["command"]
                at = next(i for i, a in enumerate(command) if a.endswith("differential.py")) + 1
                command[at:at] = ["--seed", str(DIFFERENTIAL_SEED),
                                  "--cases", str(OUT / f"differential-{platform}.json")]
            self.tests[platform] = tests
        return self.tests[platform]

    def differential_cases(self, platform):
        """The differential test's dialogues for the platform's mutants, made by one run on the
        unchanged sources (which must pass)."""
        t = self.tests_of(platform).get("Differential")
        if t:
            must(t["command"], cwd=t["cwd"], env={**self.env(platform), **t["env"]},
                 what=f"the differential test on the unchanged {platform} build")

    def test(self, mutant):
        # The file as the mutants were made from it, not as the copy holds it: a copy may have been
        # put back by an earlier run that was ended, or the worktree changed since.
        path = self.src / mutant.file
        lines = mutant.text.split("\n")
        lines[mutant.number - 1] = mutant.mutated
        code = None
        try:
            path.write_text("\n".join(lines))
            verdict, why = getattr(self, "test_" + mutant.platform)(mutant)
            if verdict == "survived" and mutant.platform != "page":
                code = self.object_code(mutant, unchanged=False)
        finally:
            path.write_text(mutant.text)
        if code is not None and code == self.object_code(mutant, unchanged=True):
            return "equivalent", "the same optimized object code"
        return verdict, why

    def test_native(self, mutant):
        tests = self.tests_of("native")
        names = [n for n in (mutant.tests or tests) if n in tests]
        targets = {"unit_tests" if Path(tests[n]["command"][0]).name == "unit_tests"
                   else "konverter" for n in names}
        if build(self.tree("native"), *sorted(targets)).returncode != 0:
            return "did not compile", ""
        seconds = self.shared.coverage["seconds"]
        order = sorted(batches(tests, names), key=lambda b: sum(seconds.get(n, 1) for n in b[3]))
        return run_batches(order, lambda ns: SLOWDOWN * sum(seconds.get(n, 10) for n in ns)
                           + MARGIN, self.env("native"))

    def test_windows(self, mutant):
        """The Windows build's own tests, and the native end-to-end tests of its program."""
        native = self.tests_of("native")
        return self.test_cross("windows", batches(native, [n for n, t in native.items()
                                                           if "e2e" in t["labels"]]))

    def test_web(self, mutant):
        return self.test_cross("web", [])

    def test_cross(self, platform, more):
        """The platform's own tests and then `more`: the golden sessions first (a second), the
        differential test (a minute) last."""
        if build(self.tree(platform), *TARGETS[platform]).returncode != 0:
            return "did not compile", ""
        own = sorted(batches(self.tests_of(platform), self.tests_of(platform)),
                     key=lambda b: "Golden" not in b[3])
        order = ([b for b in own if "Differential" not in b[3]] + more
                 + [b for b in own if "Differential" in b[3]])
        return run_batches(order, lambda ns: 600 if "Differential" in ns else 300,
                           self.env(platform))

    def build_page(self):
        """The page and the site from the copy's web/ and the worker's web tree's program."""
        tree = self.tree("web")
        out = self.src / "build" / "web"
        out.mkdir(parents=True, exist_ok=True)
        if not (out / "obj").exists():
            (out / "obj").symlink_to(tree)
        program = [str(tree / "konverter.js"), str(tree / "konverter.wasm")]
        return all(run(["python3", str(self.src / "scripts" / script), version(), *program,
                        str(target)], cwd=self.src, env=self.env("page")).returncode == 0
                   for script, target in (("web-page.py", out / "konverter.html"),
                                          ("web-site.py", out / "site")))

    def page_tests(self, names, seconds):
        for name in names:
            limit = SLOWDOWN * seconds.get(name, 60) + MARGIN
            failure = first_failure(["node", "--test", f"tests/web/{name}.test.mjs"], self.src,
                                    self.env("page"), limit)
            if failure == "no end":
                return "killed", f"{name}: no end in {limit:.0f} s"
            if failure:
                return "killed", f"{name}: {failure[:120]}"
        return "survived", ""

    def test_page(self, mutant):
        if not self.build_page():
            return "did not compile", ""
        seconds = self.shared.js_seconds
        return self.page_tests(sorted(JS_TESTS[mutant.file], key=lambda n: seconds.get(n, 60)),
                               seconds)

    def unchanged_page_times(self, names):
        """Each of the browser tests `names`' time on the unchanged page (which must pass)."""
        if not self.build_page():
            sys.exit("mutate: the page of the unchanged sources does not build")
        times = {}
        for name in names:
            begun = time.time()
            verdict, why = self.page_tests([name], {name: 120})
            if verdict != "survived":
                sys.exit(f"mutate: {name}.test.mjs fails on the unchanged page ({why})")
            times[name] = time.time() - begun
        return times

    def object_code(self, mutant, unchanged):
        """The optimized object code of every source of the mutant's platform that its file goes
        into, as the copy's file now stands, `unchanged` or mutated (None where it cannot be
        compiled). Compiled without debug information, which records where code came from, not
        what it does. The unchanged sources' code is kept for the run."""
        platform = mutant.platform
        if platform not in self.optimized:
            tree = self.dir / OPTIMIZED[platform]
            if platform == "native":
                configure(OPTIMIZED[platform], self.src, tree)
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
                       env=self.env(platform))
            if done.returncode != 0:
                return None
            code.append(out.read_bytes())
            if unchanged:
                self.code[key] = code[-1]
        return code


def load_survivors():
    """The judged survivors' entries of tests/mutation-survivors.json, and the whole of it."""
    data = json.loads(SURVIVORS.read_text()) if SURVIVORS.exists() else {"survivors": []}
    return data["survivors"], data


def entry_key(entry):
    """(file, line text, mutated text, occurrence) of a judged entry or an earlier run's result;
    an entry without an occurrence holds for every line of its text."""
    return entry["file"], entry["line"], entry["mutant"], entry.get("occurrence")


def is_judged(m, judged):
    """Whether the entries' keys `judged` hold the mutant."""
    return m.key + (None,) in judged or m.key + (m.occurrence,) in judged


def stale_entries(entries, mutants, pattern):
    """The entries of the files that `pattern` matches that match none of `mutants` (every
    mutant of those files): the line is gone or changed, or no longer gives that mutant."""
    made = {m.key + (o,) for m in mutants for o in (None, m.occurrence)}
    return [e for e in entries if fnmatch.fnmatch(e["file"], pattern) and entry_key(e) not in made]


def killed_entries(entries, results):
    """The entries every mutant of which an earlier run's `results` show killed."""
    verdicts = collections.defaultdict(list)
    for r in results:
        verdicts[entry_key(r)[:3]].append((r["occurrence"], r["verdict"]))
    def killed(e):
        seen = [v for o, v in verdicts[entry_key(e)[:3]] if e.get("occurrence") in (None, o)]
        return seen and all(v == "killed" for v in seen)
    return [e for e in entries if killed(e)]


def print_stale(stale):
    if stale:
        print(f"\nmutate: judged survivors that match no mutant any more ({len(stale)}, stale; "
              "--prune-stale takes them out of tests/mutation-survivors.json):")
        for e in stale:
            occurrence = f" (occurrence {e['occurrence']})" if e.get("occurrence") else ""
            print(f"  {e['file']}{occurrence}: {e['change']}\n      {e['line']}\n"
                  f"   -> {e['mutant']}")


def report(mutants, judged, seconds, jobs):
    # A survivor that tests/mutation-survivors.json names counts as judged.
    shown = {m: "judged" if m.verdict in ("survived", "uncovered") and is_judged(m, judged)
             else m.verdict for m in mutants}
    for title, key in (("file", lambda m: m.file),
                       ("folder", lambda m: str(Path(m.file).parent))):
        print(f"\n{title:42}" + "".join(f"{c:>10}" for c in (
            "killed", "survived", "judged", "same code", "uncovered", "no build")))
        table = collections.defaultdict(collections.Counter)
        for m in mutants:
            table[key(m)][shown[m]] += 1
        table["all"] = sum(table.values(), collections.Counter())
        for name, row in table.items():
            print(f"{name:42}" + "".join(f"{row[c]:10}" for c in VERDICTS))
    count = collections.Counter(shown.values())
    tested = sum(m.verdict in ("killed", "survived", "equivalent") for m in mutants)
    meaningful = count["killed"] + count["survived"] + count["uncovered"]
    print(f"\nmutate: {len(mutants)} mutants in {seconds / 60:.1f} min on {jobs} workers; "
          f"{tested} built and tested, {tested / max(seconds, 1) * 60:.1f} a minute "
          f"({tested / max(seconds, 1) * 60 / jobs:.1f} per worker)")
    if meaningful:
        print(f"mutate: {count['killed']} of {meaningful} meaningful mutants killed "
              f"({100 * count['killed'] / meaningful:.1f}%); {count['did not compile']} did not "
              f"compile; {count['equivalent']} survivors with the same optimized object code and "
              f"the {count['judged']} judged survivors left out")
    open_ = [m for m in mutants if shown[m] in ("survived", "uncovered")]
    if open_:
        print("\nnot judged (a test to add, or a reason in tests/mutation-survivors.json):")
        for m in open_:
            print(f"  {m.file}:{m.number}: {m.change} [{m.verdict}, {m.platform}]\n"
                  f"      {m.original.strip()}\n   -> {m.mutated.strip()}")
    killed = [m for m in mutants if shown[m] == "killed" and is_judged(m, judged)]
    if killed:
        print("\njudged survivors that a test kills now (--prune-stale --again with this run's "
              "results.json takes them out of the file):")
        for m in killed:
            print(f"  {m.file}:{m.number}: {m.change}")


def prepare_page_tests(workers, mutants, shared):
    """The browser tests' packages, and each browser test's time on the unchanged page, for the
    limits of the mutants' runs: run by every worker at once, as the mutants' tests will be, the
    longest of them, so that a limit allows for the load the workers share and a test slowed by
    it is not taken for a hang."""
    names = sorted({n for m in mutants if m.verdict is None and m.platform == "page"
                    for n in JS_TESTS[m.file]})
    if not names:
        return
    if not (NODE_MODULES / "node_modules").exists():
        NODE_MODULES.mkdir(parents=True, exist_ok=True)
        for name in ("package.json", "package-lock.json"):
            shutil.copy(ROOT / "tests" / "web" / name, NODE_MODULES)
        must(["npm", "ci", "--ignore-scripts", "--no-audit", "--no-fund", "--loglevel=error"],
             cwd=NODE_MODULES, env=dict(os.environ, npm_config_cache=str(NODE_MODULES / "cache")))
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        for times in pool.map(lambda w: w.unchanged_page_times(names), workers):
            for name, seconds in times.items():
                shared.js_seconds[name] = max(shared.js_seconds.get(name, 0), seconds)


def test_all(workers, todo, total):
    """Each mutant of `todo` tested by the first free worker."""
    todo = collections.deque(todo)
    done = [0]
    lock = threading.Lock()

    def work(worker):
        while True:
            with lock:
                if not todo:
                    return
                m = todo.popleft()
            begun = time.time()
            m.verdict, m.why = worker.test(m)
            m.seconds = time.time() - begun
            with lock:
                done[0] += 1
                print(f"[{done[0]}/{total}] {m.file}:{m.number}: {m.change}: {m.verdict}"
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
    parser.add_argument("--prune-stale", action="store_true",
                        help="take the judged survivors of the files that match no mutant (and "
                        "with --again, those its run killed) out of "
                        "tests/mutation-survivors.json; run nothing")
    parser.add_argument("--out", type=Path, default=None,
                        help="the workers' folder (default build/mutate; another for a second run)")
    args = parser.parse_args()
    OUT = (args.out or OUT).resolve()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2 ** 32)

    files = mutable_files(args.files)
    mutants = all_mutants(files)
    entries, survivors = load_survivors()
    stale = stale_entries(entries, mutants, args.files)
    print_stale(stale)
    if args.prune_stale:
        gone = stale + (killed_entries(entries, json.loads(args.again.read_text()))
                        if args.again is not None else [])
        survivors["survivors"] = [e for e in entries if e not in gone]
        SURVIVORS.write_text(json.dumps(survivors, indent=2, ensure_ascii=False) + "\n")
        print(f"mutate: {len(gone)} entries taken out of {SURVIVORS.relative_to(ROOT)} "
              f"({len(stale)} stale), {len(entries) - len(gone)} left")
        return 0
    if args.line is not None:
        mutants = [m for m in mutants if m.number == args.line]
    if args.sample is not None and args.sample < len(mutants):
        mutants = sorted(random.Random(seed).sample(mutants, args.sample),
                         key=lambda m: (m.file, m.number))
    print(f"mutate: seed {seed}, {len(mutants)} mutants in {len(files)} files", flush=True)
    if args.list:
        for m in mutants:
            print(f"  {m.file}:{m.number}: {m.change}")
        return 0

    start = time.time()
    OUT.mkdir(parents=True, exist_ok=True)
    # Emscripten's JavaScript optimizer finds its acorn among Debian's Node modules (as the web
    # preset's environment says); the browser tests find theirs there too.
    os.environ["NODE_PATH"] = "/usr/share/nodejs"
    shared = types.SimpleNamespace(coverage=None, js_seconds={})
    workers = [Worker(i, shared) for i in range(args.jobs)]
    for w in workers:
        w.prepare()
    native = [m for m in mutants if m.file.startswith("src/")]
    if native:
        digest = cache_digest()
        shared.coverage = coverage_map(digest, args.jobs)
        lines = platform_lines(workers[0], digest, native)
    for m in mutants:
        if not m.file.startswith("src/"):
            m.platform = "page"
            continue
        m.platform = next((p for p in PRESET if m.number in lines[p].get(m.file, ())), None)
        if m.platform is None:
            m.verdict, m.why = "did not compile", "no platform compiles this line"
        elif m.platform == "native":
            m.tests = shared.coverage["lines"].get(m.file, {}).get(str(m.number))
            if m.tests == []:
                m.verdict, m.why = "uncovered", "no test runs this line"
    if args.again is not None:
        # An earlier run's verdicts, by file, line text, mutated text and occurrence (as the
        # judged survivors are: the lines may move). A mutant it killed, or that had the same code
        # or did not compile, keeps its verdict; one that survived it, and one it did not see (a
        # line added or changed since), runs again.
        kept = {entry_key(r): r for r in json.loads(args.again.read_text())
                if r["verdict"] not in ("survived", "uncovered")}
        for m in mutants:
            earlier = kept.get(m.key + (m.occurrence,))
            if earlier:
                m.verdict, m.platform = earlier["verdict"], earlier["platform"]
                m.why = "as in the earlier run"
        print(f"mutate: {sum(m.why == 'as in the earlier run' for m in mutants)} verdicts as in "
              f"{args.again}", flush=True)

    # Every worker's trees built before the clock starts (in parallel: a tree a core).
    todo = [m for m in mutants if m.verdict is None]
    needed = sorted({"web" if m.platform == "page" else m.platform for m in todo})
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(lambda w: [w.tree(p) for p in needed], workers))
    for platform in sorted({m.platform for m in todo} - {"page"}):
        workers[0].differential_cases(platform)
    prepare_page_tests(workers, todo, shared)
    print(f"mutate: {len(todo)} to build and test, "
          f"{sum(m.verdict == 'uncovered' for m in mutants)} on lines no test runs, "
          f"{sum(m.verdict == 'did not compile' for m in mutants)} on lines no platform compiles "
          f"({time.time() - start:.0f} s to prepare)", flush=True)

    first = time.time()
    cpu_before = resource.getrusage(resource.RUSAGE_CHILDREN)
    test_all(workers, todo, len(mutants))
    elapsed = time.time() - first
    cpu_after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (cpu_after.ru_utime + cpu_after.ru_stime) - (cpu_before.ru_utime + cpu_before.ru_stime)
    report(mutants, {entry_key(e) for e in entries}, elapsed, len(workers))
    print_stale(stale)
    # The processor time says what a run costs whatever else the machine is doing: on an idle
    # machine the run takes about this time divided by the cores.
    tested = [m for m in mutants if m.seconds is not None]
    if tested:
        print(f"mutate: processor time of the builds and tests {cpu / 60:.1f} min, "
              f"{cpu / len(tested):.1f} s a mutant built; by verdict (s a mutant, wall): " +
              ", ".join(f"{v} {sum(m.seconds for m in tested if m.verdict == v) / n:.1f} ({n})"
                        for v in VERDICTS if (n := sum(m.verdict == v for m in tested))))
    results = [{"file": m.file, "number": m.number, "change": m.change, "line": m.key[1],
                "mutant": m.key[2], "occurrence": m.occurrence, "verdict": m.verdict,
                "platform": m.platform, "why": m.why}
               for m in mutants]
    (OUT / "results.json").write_text(json.dumps(results, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
