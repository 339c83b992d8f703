#!/usr/bin/env bash
# Checks what Windows shows of konverter.exe besides running it: its icon holds the build's
# konverter.ico, at 16, 32, 48 and 256 pixels, and its version information (Properties,
# Details) names the version given and LICENSE's copyright; prints both as a PE reader finds
# them (tests/pe_resources.py, which reads the program with pefile).
# Usage: scripts/check-exe-resources.sh KONVERTER.EXE KONVERTER.ICO VERSION
set -euo pipefail
exe=$1 ico=$2 version=$3
repository=$(dirname "$0")/..

copyright=$(grep -m 1 '^Copyright ' "$repository/LICENSE")
expected="icon 1: 16x16 bitmap, 32x32 bitmap, 48x48 bitmap, 256x256 PNG
version: file $version.0, product $version.0, application
strings 040904B0:
  CompanyName: The konverter authors
  FileDescription: Pelmorastik konverter
  FileVersion: $version
  InternalName: konverter
  LegalCopyright: $copyright
  OriginalFilename: konverter.exe
  ProductName: Pelmorastik konverter
  ProductVersion: $version
  Comments: Converts a quantity of data between bit and byte units, in Estonian.
Translation: 0409 1200
the icon holds $ico's 4 images"
# Debian's pefile is in Debian's Python, which a python3 earlier on PATH (a virtual environment)
# may not see.
python=python3
"$python" -c 'import pefile' 2>/dev/null || python=/usr/bin/python3
found=$("$python" "$repository/tests/pe_resources.py" --ico "$ico" "$exe")
if [[ "$found" != "$expected" ]]; then
  echo "$exe: its resources are not the expected ones:" >&2
  diff <(echo "$expected") <(echo "$found") >&2 || true
  exit 1
fi
echo "$exe's resources:"
echo "$found"
