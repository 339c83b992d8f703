#!/usr/bin/env bash
# Builds konverter and runs every test: a build with warnings as errors, the same tests under
# the address and undefined-behaviour sanitizers, and the dialogue tests on the Windows build
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

jobs=$(nproc)

echo "== build (warnings are errors)"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKONVERTER_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== build with -fsanitize=address,undefined"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKONVERTER_WERROR=ON -DKONVERTER_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

scripts/test-windows.sh
