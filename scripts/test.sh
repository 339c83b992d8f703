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
  echo "== $name"
  "$@"
  costs+=("$(printf '%-28s %4d s' "$name" $((SECONDS - start)))")
  echo "-- $name: $((SECONDS - start)) s"
}

jobs=$(nproc)

# Configures the build tree $1 with warnings as errors and the CMake options that follow, builds
# it and runs its tests.
build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DKONVERTER_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

static_checks() {
  clang-format --dry-run --Werror src/*.cpp src/*.h src/*/*.h src/*/*.cpp tests/*.h \
    tests/*.cpp fuzz/*.cpp bench/*.c
  # The Windows sources are checked by their compiler (warnings as errors) in the MinGW build.
  local sources=()
  mapfile -t sources < <(ls src/*.cpp src/*/*.cpp fuzz/*.cpp | grep -v '_win32\.cpp$')
  clang-tidy -p build/release --quiet "${sources[@]}"
  cppcheck --std=c++20 --enable=warning,performance,portability,style --error-exitcode=1 \
    --inline-suppr --quiet -I src "${sources[@]}"
  local warnings
  warnings=$(groff -ww -z -t -man build/release/konverter.1 2>&1)
  [[ -z "$warnings" ]] || { echo "$warnings"; return 1; }
}

stage "packages" scripts/setup.sh --tests
stage "build and tests" build_and_test build/release -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
stage "sanitizers" build_and_test build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKONVERTER_SANITIZE=ON
stage "static checks and man page" static_checks
stage "fuzzing" scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
stage "Windows and Wine" scripts/test-windows.sh
stage "cross and qemu-user" scripts/test-cross.sh
stage "Debian package" scripts/test-deb.sh

echo "== all tests passed; what each stage cost:"
printf '%s\n' "${costs[@]}"
