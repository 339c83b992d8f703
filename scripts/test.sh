#!/usr/bin/env bash
# Builds konverter and runs every test: a build with warnings as errors, the same tests under
# the address and undefined-behaviour sanitizers, the static checkers, a minute of fuzzing, the
# Windows zip and the dialogue tests on it under Wine, the tests on five other Linux
# architectures under qemu-user, and the Debian package with lintian. Prints what each stage
# cost.
set -euo pipefail
cd "$(dirname "$0")/.."

costs=()
# Runs a stage (a function or command) and notes how long it took.
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  costs+=("$(printf '%-22s %4d s' "$name" $((SECONDS - start)))")
  echo "-- $name: $((SECONDS - start)) s"
}

jobs=$(nproc)

build_and_test() {
  echo "== build (warnings are errors)"
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKONVERTER_WERROR=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  cmake --build build/release -j "$jobs"
  ctest --test-dir build/release --output-on-failure --no-tests=error -j "$jobs"
}

sanitized() {
  echo "== build with -fsanitize=address,undefined"
  cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKONVERTER_WERROR=ON \
    -DKONVERTER_SANITIZE=ON
  cmake --build build/sanitize -j "$jobs"
  ctest --test-dir build/sanitize --output-on-failure --no-tests=error -j "$jobs"
}

static_checks() {
  echo "== static analysis, formatting and the man page"
  clang-format --dry-run --Werror src/*.cpp src/*.h src/*/*.h src/*/*.cpp tests/*.h \
    tests/*.cpp fuzz/*.cpp bench/*.c
  clang-tidy -p build/release --quiet src/*.cpp src/*/*.cpp fuzz/*.cpp
  cppcheck --std=c++20 --enable=warning,performance,portability,style --error-exitcode=1 \
    --inline-suppr --quiet -I src src fuzz
  local warnings
  warnings=$(groff -ww -z -t -man build/release/konverter.1 2>&1)
  [[ -z "$warnings" ]] || { echo "$warnings"; return 1; }
}

stage "packages" scripts/setup.sh --tests
stage "build and tests" build_and_test
stage "sanitizers" sanitized
stage "static checks" static_checks
stage "fuzzing" scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
stage "Windows and Wine" scripts/test-windows.sh
stage "cross and qemu-user" scripts/test-cross.sh
stage "Debian package" scripts/test-deb.sh

echo "== all tests passed; what each stage cost:"
printf '%s\n' "${costs[@]}"
