#!/usr/bin/env bash
# Cross-builds konverter.exe with MinGW-w64 (preset windows), packs the Windows download (a zip,
# as scripts/release.sh does) and checks it, runs the Windows build's own tests under Wine
# (ctest --preset windows-tests: unit, golden, differential), and runs the end-to-end tests of
# the native runner (preset release, label e2e) on the konverter.exe from the zip: on pipes,
# files and a console; then memory running out under an address-space limit.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
source scripts/lib/dist.sh

echo "== Windows build, zip and tests under Wine"
build_preset windows konverter unit_tests
build_preset release dialogue_tests

name=konverter-$(project_version)-win64
zip=build/windows/$name.zip
pack_zip build/windows/konverter.exe "$zip" "$name"
ls -l "$zip"
expected=$(printf '%s\n' "$name/CHANGELOG.md" "$name/LICENSE" "$name/README.md" \
  "$name/konverter.exe")
contents=$(unzip -Z1 "$zip" | sort)
if [[ "$contents" != "$expected" ]]; then
  printf 'the zip holds:\n%s\nexpected:\n%s\n' "$contents" "$expected" >&2
  exit 1
fi
rm -rf build/windows/unzipped && unzip -q "$zip" -d build/windows/unzipped
exe=$PWD/build/windows/unzipped/$name/konverter.exe
if x86_64-w64-mingw32-objdump -h "$exe" | grep -c '\.debug_' >/dev/null; then
  echo "konverter.exe in the zip is not stripped" >&2
  exit 1
fi
echo "the zip holds the stripped konverter.exe ($(stat -c %s "$exe") bytes), README, LICENSE, CHANGELOG"
scripts/check-hardening.sh build/windows/konverter.exe
scripts/check-exe-resources.sh "$exe" build/windows/konverter.ico "$(project_version)"

source scripts/lib/wine.sh
wine_server
ctest --preset windows-tests -j "$jobs"
KONVERTER_TARGET=windows KONVERTER_CMD="$PWD/scripts/lib/wine-run $exe" \
  ctest --preset release -L e2e -j "$jobs"

# Memory running out, which the end-to-end test cannot give here (a limit of the size it sets
# would stop Wine itself): a 1.5 GB word under a 3 GB address-space limit, of which Wine takes a
# part, ends as on Linux, with what was written before it kept (the banner and the prompts, as a
# run that meets the end of the input there writes them), the line on standard error, status 2.
out=build/windows/out-of-memory.out err=build/windows/out-of-memory.err
status=0
(
  ulimit -v 3000000
  { printf '5 '; head -c 1500000000 /dev/zero | tr '\0' K; printf ' B n\n'; } |
    scripts/lib/wine-run "$exe" >"$out" 2>"$err"
) || status=$?
# What a run that meets the end of the input there writes, whole (a reader that stops early would
# break its pipe), of which the run above must have kept the start.
full=build/windows/out-of-memory.expected
printf '5' | scripts/lib/wine-run "$exe" >"$full"
size=$(stat -c %s "$out")
if [[ "$status" != 2 || "$(cat "$err")" != $'konverter: memory exhausted\r' ]] ||
  ! cmp -s -n "$size" "$out" "$full" ||
  [[ "$(tail -c 32 "$out")" != 'Sisesta laiend (b, B, KB, jne): ' ]]; then
  echo "memory running out: status $status, standard error: $(cat "$err")" >&2
  exit 1
fi
echo "memory running out under Wine: status 2, $(stat -c %s "$out") bytes written before it kept"
