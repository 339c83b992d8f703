#!/usr/bin/env bash
# Installs what building and testing konverter needs, from Debian's packages.
# Installs only what is missing, except under CI (CI=true), where it always installs.
set -euo pipefail

packages=(cmake make g++ libgtest-dev googletest)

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
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
