#!/usr/bin/env python3
"""Checks that the program's includes point one way: each include of the program's own headers in
src/ (`#include "folder/file.h"`) names a folder, or one header, that the including file's part
may use, as CONTRIBUTING.md's layout of the sources says. Every include that breaks the rule is
named, with what its part may use.

Usage: include_rule.py [SRC]   (the checkout's src/ by default)
"""

import pathlib
import re
import sys

# What each part of src/ may include besides its own folder: folders, or single headers of one.
MAY_USE = {
    "main.cpp": ["run", "console"],
    "run": ["dialogue", "state", "bytes"],
    "dialogue": ["numbers", "units", "state", "bytes"],
    "units": ["state", "numbers"],
    "console": ["bytes"],
    "numbers": [],
    "bytes": [],
    "state": [],
}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]*)"|<([^>]*)>)')


def part_of(path, src):
    """The part of src/ that a source belongs to: its folder, or main.cpp's own name."""
    relative = path.relative_to(src)
    return relative.parts[0] if len(relative.parts) > 1 else relative.name


def allowed(part, header):
    own = [part] if part != "main.cpp" else []
    return any(header == used or header.startswith(used + "/") for used in own + MAY_USE[part])


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                       pathlib.Path(__file__).resolve().parent.parent / "src")
    folders = {part for part in MAY_USE if part != "main.cpp"}
    faults = []
    for path in sorted(p for p in src.rglob("*") if p.is_file()):
        part = part_of(path, src)
        if part not in MAY_USE:
            faults.append(f"{path}: {part} is not in the table of tests/include_rule.py: add what it "
                          "may use")
            continue
        for number, line in enumerate(path.read_text("utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, angled = match.groups()
            header = quoted if quoted is not None else angled
            if quoted is None and header.split("/")[0] not in folders:
                continue  # a system header
            if header.split("/")[0] not in folders:
                faults.append(f"{path}:{number}: {line.strip()}: the program's headers are "
                              f"included by their folder in src/ ({', '.join(sorted(folders))})")
            elif not allowed(part, header):
                uses = ([] if part == "main.cpp" else [part + "/"]) + MAY_USE[part]
                faults.append(f"{path}:{number}: {line.strip()}: {part} may include only "
                              f"{', '.join(uses) or 'nothing of the program'}")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"includes in {src}: each points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
