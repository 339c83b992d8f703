#!/usr/bin/env bash
# Cross-builds konverter.exe with MinGW-w64 and runs the dialogue tests on it under Wine, on
# pipes, files and a console.
# Expects the native build in build/release (scripts/test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== Windows build under Wine"
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKONVERTER_WERROR=ON -DKONVERTER_TESTS=OFF
cmake --build build/windows -j "$(nproc)"

export WINEDEBUG=-all
wine=/usr/lib/wine/wine64
# The first start creates Wine's configuration; do it before the tests time anything. One
# wineserver stays up for all the runs: a run that starts while the previous server is shutting
# down can fail to start at all.
"$wine" wineboot --init >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k || true' EXIT
KONVERTER_TARGET=windows KONVERTER_CMD="$wine $PWD/build/windows/konverter.exe" \
  build/release/tests/dialogue_tests --gtest_filter='Dialogue.*:Output.*:Terminal.WindowsConsole*'
