#!/usr/bin/env bash
# Builds konverter for the web, from the same sources, as one self-contained page:
# build/web/konverter.html (the WebAssembly, its runtime, the page's script and style inline),
# and as a web site folder for a static host, installable as an app and usable offline:
# build/web/site/ (scripts/web-site.py). Installs what it needs (Debian's emscripten,
# rsvg-convert). The program's objects stay in build/web/obj:
# konverter.js and konverter.wasm, which tests/web/run-node.mjs also runs under Node.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --web
source scripts/lib/build.sh
source scripts/lib/dist.sh
# Preset web: Emscripten's toolchain file, and NODE_PATH for its JavaScript optimizer's acorn,
# which Debian keeps with its own Node modules.
build_preset web
python3 scripts/web-page.py "$(project_version)" build/web/obj/konverter.js \
  build/web/obj/konverter.wasm build/web/konverter.html
python3 scripts/web-site.py "$(project_version)" build/web/obj/konverter.js \
  build/web/obj/konverter.wasm build/web/site
ls -l build/web/konverter.html build/web/site
