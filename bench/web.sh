#!/usr/bin/env bash
# Figures for the web page (build/web/konverter.html; scripts/test-web.sh builds it and installs
# puppeteer-core): its size raw and gzip -9, the time from load to the first prompt in headless
# Chromium (median of 10 loads), and cycles per second for a pasted 10,000-cycle dialogue.
# Figures only: this is no test. Usage: bench/web.sh [page]
set -eu
cd "$(dirname "$0")/.."
page=${1:-build/web/konverter.html}
printf 'page: %d bytes, %d gzip -9\n' "$(wc -c < "$page")" "$(gzip -9 -c "$page" | wc -c)"
node bench/web.mjs "$page" 10 10000
