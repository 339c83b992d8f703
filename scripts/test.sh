#!/usr/bin/env bash
# Builds konverter and runs its tests, stage by stage, and prints what each stage cost. With no
# argument it runs every stage; with names, those stages (after `packages`, which installs only
# what is missing); --list lists them. Each stage configures and builds what it needs through
# the presets of CMakePresets.json, reusing a tree that is already there, so any stage runs
# alone from a fresh clone. The quick stages come first: a fault in the program shows within
# minutes.
# Usage: scripts/test.sh [--list | STAGE...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
# Every core for the builds that take no -j: the README's workflow preset.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}

# The stages in the order they run: name, then what it checks.
stages=(
  "packages      installs what the tests need: the native tests' now, the rest meanwhile"
  "readme        README's first command as written; the binary it builds is hardened"
  "release       release build (warnings as errors): unit, end-to-end, terminal, golden, differential"
  "static        clang-format, clang-tidy, cppcheck, no iostreams or std::locale, man pages"
  "fuzz          the dialogue fuzzer for \$FUZZ_SECONDS (60) seconds"
  "sanitize      the same tests under ASan and UBSan"
  "release-setup scripts/release.sh installs what it needs before anything else"
  "desktop       menu entry, metainfo and icon: validators and cmake --install"
  "windows       Windows build: the zip, unit tests, end-to-end and differential under Wine"
  "msi           the Windows installer installed, run and uninstalled under Wine"
  "cross         arm64, armhf, ppc64el, s390x, i386 under qemu-user; -static link flags"
  "web           the web page and site under Node, in headless Chromium, Firefox ESR and WebKit"
  "deb           the Debian package: lintian, installed, autopkgtest"
  "reproducible  every download built twice, from two folders, and compared"
)

# The README's first command as a newcomer runs it (standard input at its end: the dialogue runs
# one cycle and ends with the reprimand), and the binary it builds is hardened.
stage_readme() {
  local command
  command=$(awk '/^    /{ print substr($0, 5); exit }' README.md)
  echo "$command"
  bash -c "$command" </dev/null
  echo
  scripts/check-hardening.sh build/konverter
}

stage_release() {
  build_preset release
  ctest --preset release -j "$jobs"
}

stage_static() {
  build_preset release  # compile_commands.json and the man pages
  clang-format --dry-run --Werror src/*.cpp src/*/*.h src/*/*.cpp tests/*.h \
    tests/*.cpp fuzz/*.cpp bench/*.c bench/*.cpp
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
  echo "clang-format, clang-tidy, cppcheck, groff: nothing to report"
}

stage_sanitize() {
  build_preset sanitize
  ctest --preset sanitize -j "$jobs"
}

# On a new machine most of the install is the browsers, Wine, Emscripten and the cross
# compilers, which only the later stages use: they install in the background while the native
# stages run, and the first stage that needs them waits (apt-get's output in
# build/packages.log). The native stages neither install nor need them; the fuzzer, which runs
# for a set time on one core, comes before the sanitizers' build and tests, which want both.
native_stages=" readme release static fuzz sanitize release-setup desktop "
packages_pid=
stage_packages() {
  scripts/setup.sh --native
  mkdir -p build
  scripts/setup.sh --tests >build/packages.log 2>&1 &
  packages_pid=$!
}
# The wait is a step of its own, "(installs)": a failed install is reported as that, not as the
# stage that would have come next, and that stage's time starts when the wait ends.
wait_packages() {
  [[ -n "$packages_pid" ]] || return 0
  local pid=$packages_pid status=0
  packages_pid=
  step="(installs)"
  start=$SECONDS
  wait "$pid" || status=$?
  if [[ $status -ne 0 ]]; then
    tail -n 40 build/packages.log
    echo "the background install (scripts/setup.sh --tests) failed (status $status);" \
      "its output is in build/packages.log" >&2
    return "$status"
  fi
  costs+=("$(printf '%-14s %5d s' "$step" $((SECONDS - start)))")
  echo "-- the rest of the packages installed; waited $((SECONDS - start)) s"
}
stage_release-setup() { scripts/test-release-setup.sh; }
stage_desktop() { scripts/test-desktop.sh; }
stage_fuzz() { scripts/fuzz.sh "${FUZZ_SECONDS:-60}"; }
stage_windows() { scripts/test-windows.sh; }
stage_msi() { scripts/test-msi.sh; }
stage_cross() { scripts/test-cross.sh; }
stage_web() { scripts/test-web.sh; }
stage_deb() { scripts/test-deb.sh; }
stage_reproducible() { scripts/test-reproducible.sh; }

names=()
for s in "${stages[@]}"; do names+=("${s%% *}"); done

if [[ "${1:-}" == --list ]]; then
  printf '%s\n' "${stages[@]}"
  exit 0
fi
chosen=()
if [[ $# -eq 0 ]]; then
  chosen=("${names[@]}")
else
  for want in "$@"; do
    [[ " ${names[*]} " == *" $want "* ]] ||
      { echo "test.sh: no stage '$want'; the stages are: ${names[*]}" >&2; exit 2; }
  done
  # In the order of the table, after the packages.
  for name in "${names[@]}"; do
    [[ "$name" == packages || " $* " == *" $name "* ]] && chosen+=("$name")
  done
fi

costs=()
step= start=$SECONDS
# A failed step (a stage, or the wait for the install) says so, with what the steps before it
# cost (set -e ends the script there).
failed() {
  echo "== $step failed after $((SECONDS - start)) s; the steps before it cost:"
  printf '%s\n' "${costs[@]}"
}
# On a failure, an install still running is waited for: a machine is not left with half of it.
trap 'status=$?; [[ $status -eq 0 ]] || failed; [[ -z "$packages_pid" ]] || wait "$packages_pid"' EXIT
for name in "${chosen[@]}"; do
  [[ "$native_stages" == *" $name "* || "$name" == packages ]] || wait_packages
  step=$name
  start=$SECONDS
  echo "== $name"
  "stage_$name"
  costs+=("$(printf '%-14s %5d s' "$name" $((SECONDS - start)))")
  echo "-- $name: $((SECONDS - start)) s"
done

wait_packages
echo "== passed; what each stage cost:"
printf '%s\n' "${costs[@]}"
printf '%-14s %5d s\n' total "$SECONDS"
