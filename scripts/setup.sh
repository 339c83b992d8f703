#!/usr/bin/env bash
# Installs from Debian's packages what building konverter needs; with --web, also what the web
# page's build needs; with --release, also what scripts/release.sh needs to make the downloads;
# with --tests, also what every test needs.
# Installs only what is missing, except under CI (CI=true) as root, where it always installs (a
# build as another user, such as the second build of the reproducibility test, only checks).
# Usage: scripts/setup.sh [--web | --release | --tests]
set -euo pipefail

# Building the program.
build=(cmake make g++)
# The web page: Emscripten (its system libraries come prebuilt) with Node.js for its tools, and
# rsvg-convert for the web site's icons.
web=(emscripten nodejs librsvg2-bin)
# The downloads, besides the web page: the cross compilers and qemu-user (each tarball's program
# holds a dialogue), the Windows cross compiler with zip and unzip, the Debian packaging tools
# with lintian, checksec and file for the checks, git for the commit's time, wixl with
# msitools and faketime for the Windows installer, and rsvg-convert and icotool for the Windows
# program's icon.
release=(qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-powerpc64le-linux-gnu
         g++-s390x-linux-gnu g++-i686-linux-gnu g++-mingw-w64-x86-64-posix zip unzip
         debhelper dpkg-dev lintian checksec file git wixl msitools faketime
         librsvg2-bin icoutils)
# The tests, besides: GoogleTest, clang's fuzzer, the static checkers, Wine, man, Python,
# Chromium and Firefox ESR for the web page, autopkgtest, and the validators of the menu entry and
# metainfo.
tests=(libgtest-dev googletest clang libclang-rt-dev clang-tidy clang-format cppcheck wine64
       man-db groff-base python3 chromium firefox-esr autopkgtest desktop-file-utils appstream)

packages=("${build[@]}")
case "${1:-}" in
  "") ;;
  --web) packages+=("${web[@]}") ;;
  --release) packages+=("${web[@]}" "${release[@]}") ;;
  --tests) packages+=("${web[@]}" "${release[@]}" "${tests[@]}") ;;
  *) echo "usage: scripts/setup.sh [--web | --release | --tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 ]] && [[ "${CI:-}" != "true" || "$(id -u)" -ne 0 ]]; then
  exit 0
fi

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
"${sudo[@]}" apt-get install -y "${packages[@]}"
