#!/usr/bin/env bash
# Builds the Debian package the standard way (dpkg-buildpackage, with the tests), checks it with
# lintian, installs it with apt-get, checks that konverter on PATH holds a piped dialogue byte
# for byte and that `man konverter` shows its page, then purges the package.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== Debian package"
version=$(sed -n 's/^project(konverter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
debversion=$(dpkg-parsechangelog -S Version)
if [[ "${debversion%-*}" != "$version" ]]; then
  echo "debian/changelog is at $debversion, CMakeLists.txt at $version" >&2
  exit 1
fi

# dpkg-buildpackage writes next to the source tree: build from a copy of it in build/deb.
work=build/deb
rm -rf "$work" && mkdir -p "$work/konverter-$version"
tar -c --exclude=./build --exclude=./.git . | tar -x -C "$work/konverter-$version"
(cd "$work/konverter-$version" && dpkg-buildpackage -us -uc -b >../build.log 2>&1) ||
  { tail -n 80 "$work/build.log"; exit 1; }
grep -E "tests passed|tests failed" "$work/build.log"
deb=$work/konverter_${debversion}_$(dpkg --print-architecture).deb
ls -l "$deb"

echo "== lintian"
if [[ "$(id -u)" -eq 0 ]] && command -v runuser >/dev/null; then
  # lintian advises against running as root. As nobody it may not enter this folder (a home
  # folder is private): it checks a world-readable copy of the package in a folder of its own.
  lintdir=$(mktemp -d)
  chmod 755 "$lintdir"
  install -m 644 "$deb" "$lintdir/"
  status=0
  (cd "$lintdir" && HOME=$lintdir runuser -u nobody -- \
    lintian --fail-on error,warning --display-info "$(basename "$deb")") || status=$?
  rm -rf "$lintdir"
  [[ $status -eq 0 ]] || exit "$status"
else
  lintian --fail-on error,warning --display-info "$deb"
fi
echo "lintian: no errors, no warnings"

sudo=()
[[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
echo "== installed from the package"
"${sudo[@]}" apt-get install -y "./$deb" >/dev/null
trap '"${sudo[@]}" apt-get purge -y konverter >/dev/null' EXIT
expected=$work/expected.txt
printf '%s' $'\n|--------------------- Pelmorastik konverter ---------------------|\n' \
  $'Konvertida saab \n b       B\n Kb      KB\n Mb      MB\n Gb      GB\n Tb      TB\n' \
  'Sisesta kogus (arv):            Sisesta laiend (b, B, KB, jne): ' \
  $'\nTahad konvertida 5KB milleks:\n' \
  $'Sisesta laiend (b, B, KB, jne): 5.00KB on sama, mis 5120.00B\n\n' \
  $'\n\nKas soovid veel midagi konvertida? (Y/N)Kirjuta kas Y v\xF5i N!' >"$expected"
status=0
(cd / && printf '5 KB B x\n' | konverter) >"$work/out.txt" || status=$?
cmp "$work/out.txt" "$expected"
[[ $status -eq 0 ]] || { echo "exit status $status, not 0" >&2; exit 1; }
echo "konverter on PATH ($(command -v konverter)): the piped dialogue is byte for byte right"
# The page renders without warnings and is the one for this version.
warnings=$(MANWIDTH=80 man --warnings konverter 2>&1 >/dev/null)
[[ -z "$warnings" ]] || { echo "$warnings" >&2; exit 1; }
MANWIDTH=80 man konverter 2>/dev/null | grep -E "^KONVERTER\(1\)|konverter $version" | head -2
