#!/usr/bin/env bash
# Prints how much of src/ the native tests run: each file's lines, then the lines, functions and
# branches of all of src/, counted by gcc in the coverage preset's build (build/coverage) and
# read by gcovr. A report to read: it fails only when the build or a test fails. Branches that
# only throw, and those the compiler made but no source line can take, are not counted.
# Usage: scripts/coverage.sh [GCOVR OPTION...]   (e.g. --branches: each file's branches instead)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
command -v gcovr >/dev/null ||
  { echo "coverage.sh: no gcovr (scripts/setup.sh --tests installs it)" >&2; exit 1; }

build_preset coverage
# The counts of this run alone.
find build/coverage -name '*.gcda' -delete
rm -f build/coverage/libgcov-errors.log
ctest --preset coverage -j "$jobs" >build/coverage/ctest.log 2>&1 ||
  { cat build/coverage/ctest.log; exit 1; }
grep 'tests passed' build/coverage/ctest.log
# The counts of runs under a file size limit, which could not be written whole
# (tests/coverage_guard.cpp).
rm -rf build/coverage/lost-counts
gcovr --root . --filter src/ --exclude-throw-branches --exclude-unreachable-branches \
  --print-summary "$@" build/coverage
