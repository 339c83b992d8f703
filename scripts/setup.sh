#!/usr/bin/env bash
# Installs from Debian's packages what building konverter needs; with --tests, also what every
# test needs (clang's fuzzer, the static checkers, the cross compilers with qemu-user, the
# Windows cross compiler with Wine, zip and unzip and wixl for the installer, the Debian
# packaging tools with man and autopkgtest, checksec, and the validators of the menu entry and
# the metainfo).
# Installs only what is missing, except under CI (CI=true), where it always installs.
set -euo pipefail

packages=(cmake make g++)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev googletest clang libclang-rt-dev clang-tidy clang-format cppcheck
             qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-powerpc64le-linux-gnu
             g++-s390x-linux-gnu g++-i686-linux-gnu
             g++-mingw-w64-x86-64-posix wine64 zip unzip
             debhelper dpkg-dev lintian man-db groff-base checksec python3 file
             desktop-file-utils appstream wixl msitools faketime autopkgtest)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 && "${CI:-}" != "true" ]]; then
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
