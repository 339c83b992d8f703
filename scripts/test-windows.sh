#!/usr/bin/env bash
# Cross-builds konverter.exe with MinGW-w64, packs the Windows download (a zip, as
# scripts/release.sh does) and checks it, and runs the dialogue tests and the differential test
# under Wine on the konverter.exe from the zip: on pipes, files and a console. Then builds the
# unit tests for Windows and runs them under Wine through ctest.
# Expects the native build in build/release (scripts/test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== Windows build, zip and tests under Wine"
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKONVERTER_WERROR=ON -DKONVERTER_TESTS=OFF >/dev/null
cmake --build build/windows -j "$(nproc)"

source scripts/dist.sh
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

source scripts/wine-env.sh
KONVERTER_TARGET=windows KONVERTER_CMD="$wine $exe" build/release/tests/dialogue_tests \
  --gtest_filter='Dialogue.*:Input.*:Output.*:Options.*:Terminal.WindowsConsole*' --gtest_brief=1
python3 tests/differential.py --crlf --runs 12 --cycles 2500 -- "$wine" "$exe"

# The unit tests built for Windows (the fault table and the console writer's tests among them),
# run by ctest with Wine as the emulator, in a build tree of their own. Wine's session processes
# are started first with no output of ours: one that held a test's output pipe would keep ctest
# waiting for its end.
start=$SECONDS
cmake -S . -B build/windows-tests -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKONVERTER_WERROR=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
cmake --build build/windows-tests --target unit_tests -j "$(nproc)" >build/windows-tests/build.log \
  2>&1 || { cat build/windows-tests/build.log; exit 1; }
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
ctest --test-dir build/windows-tests --output-on-failure --no-tests=error -j "$(nproc)"
echo "Windows unit tests under Wine: $((SECONDS - start)) s"
