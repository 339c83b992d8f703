#!/usr/bin/env bash
# Figures for the web page (build/web/konverter.html; scripts/test-web.sh builds it and installs
# puppeteer-core) in headless Chromium, by bench/web.mjs: its size gzipped and what each inline
# piece costs in it; the time to its first prompt against a blank page's first paint, at 1x and 4x
# CPU throttling (medians of 9 alternating rounds), and where the time goes; and cycles per second
# for pasted dialogues of 10,000 and 200,000 cycles (with the longest the page took to answer
# meanwhile, and the lines it kept).
# Figures only: this is no test. Usage: bench/web.sh [page]
set -eu
cd "$(dirname "$0")/.."
node bench/web.mjs "${1:-build/web/konverter.html}" 9 10000 200000
