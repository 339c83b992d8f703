#!/usr/bin/env python3
"""Makes konverter's web site folder, for any static web host: the page as index.html (the same
page as the single-file one, with the site's manifest, icons and service worker), the web app
manifest, PNG icons at 192 and 512 pixels rendered from desktop/'s SVG with rsvg-convert
(librsvg2-bin), the SVG itself, and the service worker (web/sw.js), whose store is named by the
version and the files' contents.

Usage: web-site.py VERSION RUNTIME.js PROGRAM.wasm OUTPUT-FOLDER
"""

import hashlib
import json
import pathlib
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ICON = ROOT / "desktop" / "io.github.konverter.konverter.svg"
DESCRIPTION = ("Pelmorastik konverter teisendab digitaalse andmehulga ühikute b, Kb, Mb, Gb, Tb, "
               "B, KB, MB, GB ja TB vahel. Töötab brauseris, ka ilma võrguta.")


def manifest():
    icons = [{"src": f"icon-{size}.png", "sizes": f"{size}x{size}", "type": "image/png"}
             for size in (192, 512)]
    icons.append({"src": "icon.svg", "sizes": "any", "type": "image/svg+xml"})
    # The page's light colours: the splash screen and the frame before the page's own
    # theme-color (light or dark, as the system is) applies.
    return {"name": "Pelmorastik konverter", "short_name": "Konverter",
            "description": DESCRIPTION, "lang": "et", "dir": "ltr", "id": ".",
            "start_url": ".", "scope": ".", "display": "standalone",
            "background_color": "#fbfbf8", "theme_color": "#fbfbf8",
            "categories": ["utilities"], "icons": icons}


def main():
    version, runtime, program, output = sys.argv[1:5]
    out = pathlib.Path(output)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    subprocess.run([sys.executable, ROOT / "scripts" / "web-page.py", "--site", version, runtime,
                    program, out / "index.html"], check=True)
    (out / "manifest.webmanifest").write_text(
        json.dumps(manifest(), ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
    shutil.copyfile(ICON, out / "icon.svg")
    for size in (192, 512):
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        out / f"icon-{size}.png", ICON], check=True)
    files = ["index.html", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png"]
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    # "./" is the address the site is opened at: the same page as index.html.
    worker = (ROOT / "web" / "sw.js").read_text()
    worker = worker.replace("@STORE@", f"konverter-{version}-{digest.hexdigest()[:12]}")
    worker = worker.replace("@FILES@", json.dumps(["./", *files]))
    (out / "sw.js").write_text(worker, encoding="utf-8")


if __name__ == "__main__":
    main()
