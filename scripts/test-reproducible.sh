#!/usr/bin/env bash
# Checks that the downloads are reproducible, the way Debian's reproducible-builds work does:
# builds them twice, here (scripts/release.sh, reusing the test build trees) and from a fresh
# clone of the same commit in another folder a little later (as another user, with another
# umask, when run as root), and compares every file. On a difference, diffoscope (if installed)
# explains it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/release.sh
if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
  echo "uncommitted changes: the second build, of the commit, would differ; not compared"
  exit 0
fi
sleep 2

other=$(mktemp -d /tmp/konverter-reproducible-XXXXXX)
trap 'rm -rf "$other"' EXIT
git clone -q --no-hardlinks . "$other/another-folder"
as=()
if [[ "$(id -u)" -eq 0 ]] && command -v runuser >/dev/null; then
  chmod 755 "$other"
  chown -R nobody:nogroup "$other/another-folder"
  as=(runuser -u nobody --)
fi
(cd "$other/another-folder" && umask 077 &&
  HOME="$other" "${as[@]}" scripts/release.sh >"$other/release.log" 2>&1) ||
  { tail -n 40 "$other/release.log"; exit 1; }

if cmp -s build/dist/SHA256SUMS "$other/another-folder/build/dist/SHA256SUMS"; then
  echo "reproducible: both builds gave the same bytes:"
  cat build/dist/SHA256SUMS
  exit 0
fi
echo "not reproducible:" >&2
diff build/dist/SHA256SUMS "$other/another-folder/build/dist/SHA256SUMS" >&2 || true
for f in build/dist/*; do
  g=$other/another-folder/$f
  if ! cmp -s "$f" "$g" && command -v diffoscope >/dev/null; then
    diffoscope --text - "$f" "$g" | head -n 60 >&2 || true
  fi
done
exit 1
