#!/usr/bin/env bash
# Figures for the web page (build/web/konverter.html; scripts/test-web.sh builds it and installs
# puppeteer-core): its size raw and gzip -9, the time from load to the first prompt in headless
# Chromium (median of 10 loads), and cycles per second for pasted dialogues of 10,000 and 200,000
# cycles (with the longest the page took to answer meanwhile, and the lines it kept).
# Figures only: this is no test. Usage: bench/web.sh [page]
set -eu
cd "$(dirname "$0")/.."
page=${1:-build/web/konverter.html}
printf 'page: %d bytes, %d gzip -9\n' "$(wc -c < "$page")" "$(gzip -9 -c "$page" | wc -c)"
node bench/web.mjs "$page" 10 10000 200000
