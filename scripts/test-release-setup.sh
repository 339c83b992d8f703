#!/usr/bin/env bash
# Checks that scripts/release.sh installs what it needs before it does anything else: in a copy
# of the sources whose setup.sh only notes how it was called and fails, release.sh must call
# `scripts/setup.sh --release` first, stop with its failure, and make no build folder. (A fake
# cmake fails at once, so that a release.sh that does not stop does not build.)
set -euo pipefail
cd "$(dirname "$0")/.."

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
git ls-files -z | tar --null -c -T - | tar -x -C "$copy"
cat >"$copy/scripts/setup.sh" <<'SETUP'
#!/usr/bin/env bash
echo "$*" >>"$(dirname "$0")/../setup-calls"
exit 7
SETUP
mkdir "$copy/fake"
printf '#!/bin/sh\nexit 99\n' >"$copy/fake/cmake"
chmod +x "$copy/scripts/setup.sh" "$copy/fake/cmake"

status=0
(cd "$copy" && PATH="$copy/fake:$PATH" scripts/release.sh >release.log 2>&1) || status=$?
calls=$(cat "$copy/setup-calls" 2>/dev/null || true)
if [[ $status -ne 7 || "$calls" != --release || -e "$copy/build" ]]; then
  echo "release.sh does not install what it needs first: status $status (7 expected)," \
    "setup.sh called with '${calls:-nothing}', build folder made: $([[ -e "$copy/build" ]] &&
      echo yes || echo no)" >&2
  tail -n 20 "$copy/release.log" >&2
  exit 1
fi
echo "release.sh calls scripts/setup.sh --release first and stops when it fails"
