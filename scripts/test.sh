#!/usr/bin/env bash
# Builds konverter and runs every test: the README's first command, a build with warnings as
# errors, the same tests under the address and undefined-behaviour sanitizers, the static
# checkers, the application menus' entry and metainfo, a minute of fuzzing, the Windows zip and
# the dialogue tests on it under Wine, the Windows installer under Wine, the tests on five other
# Linux architectures under qemu-user, the web page under Node and in headless Chromium, the
# Debian package with lintian and autopkgtest, and the downloads built twice and compared. Prints
# what each stage cost.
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

# The README's first command as a newcomer runs it (standard input at its end: the dialogue runs
# one cycle and ends with the reprimand), and the binary it builds is hardened.
readme_build() {
  local command
  command=$(awk '/^    /{ print substr($0, 5); exit }' README.md)
  echo "$command"
  bash -c "$command" </dev/null
  echo
  scripts/check-hardening.sh build/konverter
}

static_checks() {
  clang-format --dry-run --Werror src/*.cpp src/*/*.h src/*/*.cpp tests/*.h \
    tests/*.cpp fuzz/*.cpp bench/*.c
  # The Windows and web sources are checked by their compilers (warnings as errors) in the MinGW
  # and Emscripten builds.
  local sources=()
  mapfile -t sources < <(ls src/*.cpp src/*/*.cpp fuzz/*.cpp | grep -v '_\(win32\|web\)\.cpp$')
  clang-tidy -p build/release --quiet "${sources[@]}"
  cppcheck --std=c++20 --enable=warning,performance,portability,style --error-exitcode=1 \
    --inline-suppr --quiet -I src "${sources[@]}"
  # No iostreams in the sources and no std::locale in the program: its own byte sink and source
  # carry its input and output.
  if grep -rnE '#include <(iostream|istream|ostream|sstream|streambuf|locale)>' src ||
    nm -C build/release/konverter | grep -m 3 'std::locale'; then
    echo "iostreams or std::locale in the program (see above)" >&2
    return 1
  fi
  local warnings
  warnings=$(groff -ww -z -t -man build/release/konverter.1 build/release/konverter.et.1 2>&1)
  [[ -z "$warnings" ]] || { echo "$warnings"; return 1; }
}

stage "packages" scripts/setup.sh --tests
stage "release installs first" scripts/test-release-setup.sh
stage "README build" readme_build
stage "build and tests" build_and_test build/release -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
stage "sanitizers" build_and_test build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKONVERTER_SANITIZE=ON
stage "static checks and man page" static_checks
stage "menus: entry and metainfo" scripts/test-desktop.sh
stage "fuzzing" scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
stage "Windows and Wine" scripts/test-windows.sh
stage "Windows installer, Wine" scripts/test-msi.sh
stage "cross and qemu-user" scripts/test-cross.sh
stage "web page and Chromium" scripts/test-web.sh
stage "Debian package" scripts/test-deb.sh
stage "downloads, reproducible" scripts/test-reproducible.sh

echo "== all tests passed; what each stage cost:"
printf '%s\n' "${costs[@]}"
