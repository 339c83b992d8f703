#!/usr/bin/env python3
"""Puts konverter's web build into one self-contained page: web/konverter.html with the page's
style and script, the program's runtime script and its WebAssembly inline, and a
Content-Security-Policy that allows exactly these inline pieces and WebAssembly, nothing else.
Its icon, desktop/'s SVG, is inline too (a data: address, which its policy allows as an image).

With --site, the page is the web site's index.html (scripts/web-site.py): it also links the
site's manifest and icons and registers its service worker, and its policy allows these from its
own origin.

Usage: web-page.py [--site] VERSION RUNTIME.js PROGRAM.wasm OUTPUT.html
"""

import base64
import hashlib
import pathlib
import re
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
WEB = ROOT / "web"
ICON = ROOT / "desktop" / "io.github.konverter.konverter.svg"


def source_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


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


def single_head():
    """The single page's icon, in the page itself: a browser asks no file or address for it."""
    svg = base64.b64encode(ICON.read_bytes()).decode()
    return f'<link rel="icon" href="data:image/svg+xml;base64,{svg}" type="image/svg+xml">\n'


def main():
    args = sys.argv[1:]
    site = args[:1] == ["--site"]
    version, runtime, program, output = args[site:site + 4]
    style = inline((WEB / "page.css").read_text(), "style")
    page = inline((WEB / "page.js").read_text(), "script")
    runtime = inline(quiet_exit(pathlib.Path(runtime).read_text()), "script")
    # The WebAssembly deflated (zlib), then in base64: a page served gzipped carries it in about
    # the bytes of the WebAssembly gzipped (base64 alone, whose characters cut across the bytes,
    # leaves gzip little to find: a third more), and the page inflates it as it compiles it.
    wasm = base64.b64encode(zlib.compress(pathlib.Path(program).read_bytes(), 9)).decode()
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
              "PAGE": page, "HEAD": SITE_HEAD if site else single_head(), "WHERE": where}
    # One pass, so that no piece's text is read as a placeholder.
    html = re.sub(r"@([A-Z]+)@", lambda m: pieces[m.group(1)], html)
    pathlib.Path(output).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
