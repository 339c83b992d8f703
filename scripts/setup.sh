#!/usr/bin/env bash
# Installs from Debian's packages what building konverter needs; with --web, also what the web
# page's build needs; with --release, also what scripts/release.sh needs to make the downloads;
# with --native, also what the tests of the program built for this machine need (unit and
# dialogue tests, static checks, sanitizers, fuzzer, menu validators); with --tests, also what
# every test needs.
# Installs only what is missing (a user who is not root, and has no sudo, only hears what).
# Usage: scripts/setup.sh [--web | --release | --native | --tests]
set -euo pipefail

# Building the program.
build=(cmake make g++)
# The web page: Emscripten (its system libraries come prebuilt) with Node.js for its tools,
# esbuild to minify the page's scripts and style, and rsvg-convert for the web site's icons.
web=(emscripten nodejs esbuild librsvg2-bin)
# The downloads, besides the web page: the cross compilers and qemu-user (each tarball's program
# holds a dialogue), the Windows cross compiler with zip and unzip, the Debian packaging tools
# with lintian, checksec and file for the checks, git for the commit's time, wixl with
# msitools and faketime for the Windows installer, and rsvg-convert and icotool for the Windows
# program's icon.
release=(qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-powerpc64le-linux-gnu
         g++-s390x-linux-gnu g++-i686-linux-gnu g++-mingw-w64-x86-64-posix zip unzip
         debhelper dpkg-dev lintian checksec file git wixl msitools faketime
         librsvg2-bin icoutils)
# The native tests: GoogleTest, Python, checksec and file for the hardening check, clang's
# fuzzer, the static checkers, man, and the validators of the menu entry and metainfo.
native=(libgtest-dev googletest python3 checksec file clang libclang-rt-dev clang-tidy
        clang-format cppcheck man-db groff-base desktop-file-utils appstream)
# The other tests, besides: Wine, Chromium, Firefox ESR and WebKitGTK's driver with Xvfb for the
# web page, and autopkgtest.
tests=(wine64 chromium firefox-esr webkit2gtk-driver xvfb autopkgtest)
# pefile reads the Windows program's resources (scripts/check-exe-resources.sh); gcovr reports
# what the native tests run (scripts/coverage.sh).
tests+=(python3-pefile gcovr)
# stress-ng's CPU workers are the load under which scripts/stress.sh runs the tests.
tests+=(stress-ng)

packages=("${build[@]}")
case "${1:-}" in
  "") ;;
  --web) packages+=("${web[@]}") ;;
  --release) packages+=("${web[@]}" "${release[@]}") ;;
  --native) packages+=("${native[@]}") ;;
  --tests) packages+=("${native[@]}" "${web[@]}" "${release[@]}" "${tests[@]}") ;;
  *) echo "usage: scripts/setup.sh [--web | --release | --native | --tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -gt 0 ]] || exit 0

sudo=()
if [[ "$(id -u)" -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "setup.sh: these packages are missing: ${missing[*]}" >&2
    echo "setup.sh: not root and no sudo; as root, run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y "${missing[@]}"
