#!/usr/bin/env bash
# Installs from Debian's packages what building konverter needs; with --tests, also what every
# test needs (clang's fuzzer, the static checkers, the Windows cross compiler and Wine).
# Installs only what is missing, except under CI (CI=true), where it always installs.
set -euo pipefail

packages=(cmake make g++)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev googletest clang libclang-rt-14-dev clang-tidy clang-format cppcheck
             g++-mingw-w64-x86-64-posix wine64)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -eq 0 && "${CI:-}" != "true" ]]; then
  exit 0
fi

sudo=()
[[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y "${packages[@]}"
