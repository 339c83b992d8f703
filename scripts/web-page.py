#!/usr/bin/env python3
"""Puts konverter's web build into one self-contained page: web/konverter.html with the page's
style and script, the program's runtime script (these three minified by esbuild) and its
WebAssembly inline, and a Content-Security-Policy that allows exactly these inline pieces and
WebAssembly, nothing else.
Its icon, desktop/'s SVG, is inline too (a data: address, which its policy allows as an image).
The program's opening (what it writes before it first reads: its banner and first prompt) is in
the page's transcript as the program writes it, from a run of the program under Node: the first
frame shows it without the program, which starts after that frame, behind the page's content.
The runtime is there as text the parser does not run, which the page's script runs when the
program starts; the policy allows it by its hash as it allows the page's script.
The answer keys are made from the list of units, tests/units.json.

With --site, the page is the web site's index.html (scripts/web-site.py): it also links the
site's manifest and icons and registers its service worker, and its policy allows these from its
own origin.

Usage: web-page.py [--site] VERSION RUNTIME.js PROGRAM.wasm OUTPUT.html
"""

import base64
import hashlib
import json
import pathlib
import re
import subprocess
import sys
from html import escape

ROOT = pathlib.Path(__file__).resolve().parent.parent
WEB = ROOT / "web"
ICON = ROOT / "desktop" / "io.github.konverter.konverter.svg"
UNITS = json.loads((ROOT / "tests" / "units.json").read_text("utf-8"))["units"]


def source_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def minified(text, loader):
    """`text` (a script, or a style sheet with loader "css") minified by esbuild: the same program,
    in fewer bytes to carry and to read. Scripts stay within the syntax of ES2020, which the page's
    script is written in."""
    target = ["--target=es2020"] if loader == "js" else []
    return subprocess.run(["esbuild", "--minify", f"--loader={loader}", *target], input=text,
                          capture_output=True, text=True, check=True).stdout


def inline(text, tag):
    """`text` as the content of an inline <tag>: it must not end the element early."""
    if re.search(rf"</{tag}", text, re.IGNORECASE):
        sys.exit(f"web-page.py: the {tag} holds </{tag}")
    return text


# The site's page: its manifest, icons and colours for the browser's frame around an installed app.
SITE_HEAD = """<link rel="manifest" href="manifest.webmanifest">
<link rel="icon" href="icon.svg" type="image/svg+xml">
<link rel="apple-touch-icon" href="icon-192.png">
<meta name="theme-color" content="#fbfbf8" media="(prefers-color-scheme: light)">
<meta name="theme-color" content="#161615" media="(prefers-color-scheme: dark)">
"""


# The runtime resumes the program after each read in a promise's reaction; when the program then
# exits, the runtime's ExitStatus (thrown to stop it) rejects that promise, and nothing handles it.
# Chromium lets the page quiet this expected end; Firefox reports it as an uncaught exception
# whatever the page does. The page's runtime handles that rejection itself: an exit ends quietly,
# anything else is thrown on as before.
RESUME = "startAsync().then(wakeUp)"
RESUME_QUIET = RESUME + ".catch(e=>{if(!(e instanceof ExitStatus))throw e})"


def quiet_exit(runtime):
    if runtime.count(RESUME) != 1:
        sys.exit("web-page.py: the runtime does not resume the program as expected")
    return runtime.replace(RESUME, RESUME_QUIET)


def wasm_text(program):
    """The WebAssembly as the text of a script element that holds data: each byte plus one (mod
    256) as the character of that code, but for the three an element's text cannot hold as they
    are (NUL, which the parser replaces; CR, which it turns into LF; "<", which may end the
    element), which are 256 more. The page takes each character's code minus one, mod 256: no
    decoder, and in a page served gzipped the bytes cost about what they cost gzipped alone (in
    base64, whose characters cut across the bytes, gzip finds a third less), as zero, the commonest
    byte, stays a character of one byte."""
    codes = ((byte + 1) & 255 for byte in program)
    return "".join(chr(code + 256 if code in (0, 13, 60) else code) for code in codes)


# Runs the program under Node (the runtime's path, then the WebAssembly's) until it first reads,
# and writes what it wrote to standard output.
OPENING_RUN = """
const [runtime, program] = process.argv.slice(1);
const out = [];
require(runtime)({
  wasmBinary: require("fs").readFileSync(program),
  konverterOutput: (fd, bytes) => fd === 1 && out.push(Buffer.from(bytes)),
  konverterInput: () => {
    process.stdout.write(Buffer.concat(out), () => process.exit(0));
    return new Promise(() => {});
  },
  print: (text) => process.stderr.write(text + "\\n"),
  printErr: (text) => process.stderr.write(text + "\\n"),
});
"""


def opening(runtime, program):
    """What the program writes before it first reads, as the page shows it (UTF-8)."""
    done = subprocess.run(["node", "-e", OPENING_RUN, str(pathlib.Path(runtime).resolve()),
                           str(pathlib.Path(program).resolve())],
                          capture_output=True, check=True, timeout=600)
    return done.stdout.decode("utf-8")


def single_head():
    """The single page's icon, in the page itself: a browser asks no file or address for it."""
    svg = base64.b64encode(ICON.read_bytes()).decode()
    return f'<link rel="icon" href="data:image/svg+xml;base64,{svg}" type="image/svg+xml">\n'


def answer_keys():
    """The answer keys: each bit unit beside the byte unit of its row in the banner, then Y and N,
    each named by its word and, for a screen reader, what the word means; and the style's number
    of rows."""
    rows = len(UNITS) // 2
    words = [(u["name"], u["estonian"]) for pair in zip(UNITS[:rows], UNITS[rows:]) for u in pair]
    keys = "".join(f'<button type="button" data-key="{escape(word)}" disabled>'
                   f'{escape(word)}<span class="visually-hidden"> ({escape(meaning)})'
                   '</span></button>\n'
                   for word, meaning in words + [("Y", "jah"), ("N", "ei")])
    return keys, f":root {{ --unit-rows: {rows}; }}\n"


def main():
    args = sys.argv[1:]
    site = args[:1] == ["--site"]
    version, runtime, program, output = args[site:site + 4]
    keys, rows = answer_keys()
    style = inline(minified(rows + (WEB / "page.css").read_text(), "css"), "style")
    page = inline(minified((WEB / "page.js").read_text(), "js"), "script")
    runtime_path = runtime
    runtime = inline(minified(quiet_exit(pathlib.Path(runtime).read_text()), "js"), "script")
    wasm = wasm_text(pathlib.Path(program).read_bytes())
    first_text = escape(opening(runtime_path, program), quote=False)
    # No source of anything but the page's own inline pieces; WebAssembly compiled from bytes.
    csp = ("default-src 'none'; "
           f"script-src {source_hash(runtime)} {source_hash(page)} 'wasm-unsafe-eval'; "
           f"style-src {source_hash(style)}; base-uri 'none'; form-action 'none'")
    csp += ("; manifest-src 'self'; worker-src 'self'; img-src 'self'" if site else
            "; img-src data:")
    html = (WEB / "konverter.html").read_text()
    where = ("Töötab sinu brauseris; pärast esimest avamist ka võrguta." if site else
             "Töötab sinu brauseris, ühtki faili ega võrku kasutamata.")
    pieces = {"CSP": csp, "VERSION": version, "STYLE": style, "WASM": wasm, "RUNTIME": runtime,
              "PAGE": page, "HEAD": SITE_HEAD if site else single_head(), "WHERE": where,
              "KEYS": keys, "OPENING": first_text}
    # One pass, so that no piece's text is read as a placeholder.
    html = re.sub(r"@([A-Z]+)@", lambda m: pieces[m.group(1)], html)
    pathlib.Path(output).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
