#!/usr/bin/env python3
"""Checks the texts outside the program that name the units against tests/units.json, the units
as the tests know them: the expected texts of tests/dialogue.json and of the Debian package's
test, and the descriptions of the page, the web site, the AppStream metainfo and the Debian
package. Each text that does not follow the list is named, with what it should hold. (The C++
tests check the program's table and tests/expected_text.h; README.md and the man pages are
written by hand: CONTRIBUTING.md, Adding a unit.)

Usage: unit_texts.py
"""

import ast
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
UNITS = json.loads((ROOT / "tests" / "units.json").read_text("utf-8"))["units"]
NAMES = [u["name"] for u in UNITS]
BITS, BYTES = NAMES[:len(NAMES) // 2], NAMES[len(NAMES) // 2:]
# The number of units in words, in the descriptions' two languages (the genitive in Estonian).
COUNT_WORDS = {10: ("ten", "kümne"), 12: ("twelve", "kaheteistkümne"),
               14: ("fourteen", "neljateistkümne"), 16: ("sixteen", "kuueteistkümne")}


def listed(names, last):
    """The names as a list in a sentence: "b, Kb and Mb"."""
    return ", ".join(names[:-1]) + f" {last} " + names[-1] if len(names) > 1 else names[0]


def plain(text):
    """Text with each run of white space one space, as a reader sees it."""
    return re.sub(r"\s+", " ", text)


def banner_rows():
    return "Konvertida saab \n" + "".join(f" {b:<8}{B}\n" for b, B in zip(BITS, BYTES))


def unknown_message():
    return "Tundmatu laiend! Kasuta " + listed(NAMES, "või") + ".\n\n"


def problems():
    """What does not follow the list, each as (file, what is wrong)."""
    if len(BITS) != len(BYTES) or len(set(NAMES)) != len(NAMES):
        yield "tests/units.json", "the bit units, then as many byte units, each name once"
        return
    if len(NAMES) not in COUNT_WORDS:
        yield "tests/unit_texts.py", f"COUNT_WORDS has no words for {len(NAMES)} units"
        return
    english, estonian = COUNT_WORDS[len(NAMES)]

    golden = json.loads((ROOT / "tests" / "dialogue.json").read_text("ascii"))
    # The banner: its title as the golden file has it, then a row for each pair of units.
    title = golden["texts"]["banner"].partition("Konvertida saab")[0]
    banner = title + banner_rows()
    if golden["texts"]["banner"] != banner:
        yield "tests/dialogue.json", f"texts.banner is not {banner!r}"
    if golden["texts"]["unknown"] != unknown_message():
        yield "tests/dialogue.json", f"texts.unknown is not {unknown_message()!r}"
    for s in golden["sessions"]:
        if not s["output"].startswith(banner):
            yield "tests/dialogue.json", f"the output of the session {s['name']!r} does not " \
                "start with the banner of these units"

    # The shell script's texts are printf formats: \n for a line end, \365 for õ.
    installed = (ROOT / "debian" / "tests" / "installed").read_text("utf-8")
    as_printf = lambda text: text.replace("\n", r"\n").replace("õ", r"\365")
    if f"banner='{as_printf(banner)}'" not in installed:
        yield "debian/tests/installed", f"banner is not {as_printf(banner)!r}"
    if as_printf(unknown_message()) not in installed:
        yield "debian/tests/installed", f"the end of input lacks {as_printf(unknown_message())!r}"

    page_units = f"ühikute {listed(NAMES, 'ja')} vahel"
    html = (ROOT / "web" / "konverter.html").read_text("utf-8")
    description = re.search(r'<meta name="description" content="([^"]*)"', html)
    if not description or page_units not in description.group(1):
        yield "web/konverter.html", f"the description does not say {page_units!r}"
    site = (ROOT / "scripts" / "web-site.py").read_text("utf-8")
    literal = re.search(r"^DESCRIPTION = (\(.*?\))$", site, re.MULTILINE | re.DOTALL)
    if not literal or page_units not in ast.literal_eval(literal.group(1)):
        yield "scripts/web-site.py", f"DESCRIPTION does not say {page_units!r}"

    metainfo = plain((ROOT / "desktop" / "io.github.konverter.konverter.metainfo.xml")
                     .read_text("utf-8"))
    for text in (f"between {english} units: {listed(BITS, 'and')} (bits) and "
                 f"{listed(BYTES, 'and')} (bytes).",
                 f"{estonian} ühiku vahel: {listed(BITS, 'ja')} (bitid) ning "
                 f"{listed(BYTES, 'ja')} (baidid)."):
        if text not in metainfo:
            yield "desktop/io.github.konverter.konverter.metainfo.xml", \
                f"the description does not say {text!r}"

    # The Debian package's description names the prefixes of the bit units.
    prefixes = [b[:-1] for b in BITS if len(b) > 1]
    control = plain((ROOT / "debian" / "control").read_text("utf-8"))
    for text in (f"between {english} units", f"with the prefixes {listed(prefixes, 'and')} "):
        if text not in control:
            yield "debian/control", f"the description does not say {text!r}"


def main():
    found = list(problems())
    for where, what in found:
        print(f"{where}: {what}", file=sys.stderr)
    if found:
        print("unit_texts.py: these texts do not follow tests/units.json (CONTRIBUTING.md, "
              "Adding a unit)", file=sys.stderr)
        return 1
    print(f"unit_texts.py: the texts name the {len(NAMES)} units of tests/units.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
