#!/usr/bin/env bash
# Builds konverter and runs every test: a build with warnings as errors, the same tests under
# the address and undefined-behaviour sanitizers, a minute of fuzzing, the static checkers, the
# dialogue tests on the Windows build under Wine and on five other Linux architectures under
# qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

jobs=$(nproc)

echo "== build (warnings are errors)"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKONVERTER_WERROR=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$jobs"

echo "== build with -fsanitize=address,undefined"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKONVERTER_WERROR=ON -DKONVERTER_SANITIZE=ON
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure --no-tests=error -j "$jobs"

echo "== static analysis and formatting"
clang-format --dry-run --Werror src/*.cpp src/*/*.h src/*/*.cpp tests/*.h tests/*.cpp fuzz/*.cpp \
  bench/*.c
clang-tidy -p build/release --quiet src/*.cpp src/*/*.cpp fuzz/*.cpp
cppcheck --std=c++20 --enable=warning,performance,portability,style --error-exitcode=1 \
  --inline-suppr --quiet -I src src fuzz

scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
scripts/test-windows.sh
scripts/test-cross.sh
