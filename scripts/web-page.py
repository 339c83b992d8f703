#!/usr/bin/env python3
"""Puts konverter's web build into one self-contained page: web/konverter.html with the page's
style and script, the program's runtime script and its WebAssembly (base64) inline, and a
Content-Security-Policy that allows exactly these inline pieces and WebAssembly, nothing else.

Usage: web-page.py VERSION RUNTIME.js PROGRAM.wasm OUTPUT.html
"""

import base64
import hashlib
import pathlib
import re
import sys

WEB = pathlib.Path(__file__).resolve().parent.parent / "web"


def source_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def inline(text, tag):
    """`text` as the content of an inline <tag>: it must not end the element early."""
    if re.search(rf"</{tag}", text, re.IGNORECASE):
        sys.exit(f"web-page.py: the {tag} holds </{tag}")
    return text


def main():
    version, runtime, program, output = sys.argv[1:5]
    style = inline((WEB / "page.css").read_text(), "style")
    page = inline((WEB / "page.js").read_text(), "script")
    runtime = inline(pathlib.Path(runtime).read_text(), "script")
    wasm = base64.b64encode(pathlib.Path(program).read_bytes()).decode()
    # No source of anything but the page's own inline pieces; WebAssembly compiled from bytes.
    csp = ("default-src 'none'; "
           f"script-src {source_hash(runtime)} {source_hash(page)} 'wasm-unsafe-eval'; "
           f"style-src {source_hash(style)}; base-uri 'none'; form-action 'none'")
    html = (WEB / "konverter.html").read_text()
    pieces = {"CSP": csp, "VERSION": version, "STYLE": style, "WASM": wasm, "RUNTIME": runtime,
              "PAGE": page}
    # One pass, so that no piece's text is read as a placeholder.
    html = re.sub(r"@([A-Z]+)@", lambda m: pieces[m.group(1)], html)
    pathlib.Path(output).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
