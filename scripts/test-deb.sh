#!/usr/bin/env bash
# Builds the Debian package the standard way (dpkg-buildpackage, with the tests), checks it with
# lintian, installs it with apt-get, checks that konverter on PATH is hardened and holds a piped
# dialogue byte for byte and that `man konverter` shows its page in English and in Estonian,
# runs the package's own tests (debian/tests) with autopkgtest, then purges the package.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/dist.sh

echo "== Debian package"
version=$(project_version)
if [[ "$(deb_version)" != "$version"-* ]]; then
  echo "debian/changelog is at $(deb_version), CMakeLists.txt at $version" >&2
  exit 1
fi
deb=$(build_deb build/deb)
grep -E "tests passed|tests failed" build/deb/build.log
ls -l "$deb"

echo "== lintian"
lint_deb "$deb"
echo "lintian: no errors, no warnings"

sudo=()
[[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
echo "== installed from the package"
"${sudo[@]}" apt-get install -y "./$deb" >/dev/null
trap '"${sudo[@]}" apt-get purge -y konverter >/dev/null' EXIT
scripts/check-hardening.sh /usr/bin/konverter
(cd / && check_dialogue konverter)
echo "konverter on PATH ($(command -v konverter)): the piped dialogue is byte for byte right"
# The pages render without warnings and are the ones for this version.
for language in en et; do
  warnings=$(MANWIDTH=80 man -L "$language" --warnings konverter 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || { echo "$warnings" >&2; exit 1; }
  MANWIDTH=80 man -L "$language" konverter 2>/dev/null | grep -E "^(SYNOPSIS|S.NOPSIS)$|konverter $version" | head -2
done
# The application menus' entry, its icon and the metainfo, where menus and software centres look.
id=io.github.konverter.konverter
cmp desktop/$id.desktop /usr/share/applications/$id.desktop
cmp desktop/$id.svg /usr/share/icons/hicolor/scalable/apps/$id.svg
cmp desktop/$id.metainfo.xml /usr/share/metainfo/$id.metainfo.xml
echo "the menu entry, icon and metainfo are in /usr/share/applications, icons, metainfo"

# Debian's own tests of the package (debian/tests), the way Debian's CI runs them, on this
# machine (the null runner). -B tests the package installed above from the built .deb: giving
# autopkgtest the .deb again would reinstall it and refresh apt's lists from the network, twice
# the time for the same test.
echo "== autopkgtest"
[[ "$(dpkg-query -W -f='${Version}' konverter)" == "$(deb_version)" ]]
tree=$(mktemp -d)
cp -r debian "$tree/"
"${sudo[@]}" autopkgtest -B "$tree/" -- null >build/deb/autopkgtest.log 2>&1 ||
  { tail -n 40 build/deb/autopkgtest.log >&2; rm -rf "$tree"; exit 1; }
rm -rf "$tree"
sed -n '/^autopkgtest .*: test installed: \[/,/^installed /p' build/deb/autopkgtest.log
