#!/usr/bin/env bash
# Builds the web page and tests it: the golden sessions and the differential test (exact oracle)
# on the same program objects under Node, then the page in Debian's headless Chromium
# (tests/web/page.test.mjs: a session typed key by key, the golden sessions from file:// and
# http://, the end of input, õ and markup typed, a new run, the page's policy, two screen sizes
# with screenshots in build/web, and the differential test through the page); the answer keys on
# a touch screen (tests/web/keys.test.mjs: taps, focus, size, screenshots light and dark, the
# desktop without them); the web site
# (tests/web/site.test.mjs: installable, offline, a new release, the installed app's screenshot);
# axe-core's accessibility checks and the live region (tests/web/a11y.test.mjs); a long pasted
# dialogue (tests/web/paste.test.mjs); the page in Firefox ESR (tests/web/firefox.test.mjs); and
# the page and the site in WebKitGTK, over WebDriver in Xvfb (tests/web/webkit.test.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-web.sh
# puppeteer-core, selenium-webdriver and axe-core as pinned in tests/web/package-lock.json, in the
# build tree with its own cache.
mkdir -p build/web/npm
cp tests/web/package.json tests/web/package-lock.json build/web/npm/
(cd build/web/npm && npm_config_cache=$PWD/cache npm ci --ignore-scripts --no-audit --no-fund \
  --loglevel=error)

ctest --preset web
# The browsers keep their settings, caches and crash reports under a home in the build tree, not
# in the user's.
export HOME=$PWD/build/web/home XDG_CONFIG_HOME=$PWD/build/web/home/.config \
  XDG_CACHE_HOME=$PWD/build/web/home/.cache
mkdir -p "$HOME"
node --test tests/web/page.test.mjs
for t in keys site a11y paste firefox webkit; do
  node --test "tests/web/$t.test.mjs"
done
ls -l build/web/konverter.html build/web/site build/web/*.png
