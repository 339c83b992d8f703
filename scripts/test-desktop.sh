#!/usr/bin/env bash
# Checks the files that put konverter in application menus and software centres (desktop/):
# desktop-file-validate and appstreamcli (pedantic) report nothing, the icon is well-formed SVG,
# the metainfo lists one release for each heading of CHANGELOG.md with its date, the current
# version among them, and `cmake --install` puts the three files where menus look for them.
# Installs from the release preset's tree.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
source scripts/lib/dist.sh
build_preset release konverter

id=io.github.konverter.konverter
desktop=desktop/$id.desktop metainfo=desktop/$id.metainfo.xml icon=desktop/$id.svg

# quiet COMMAND...: runs COMMAND and fails if it fails or says anything but SUCCESS ($SUCCESS).
quiet() {
  local said status=0
  said=$("$@" 2>&1) || status=$?
  if [[ $status -ne 0 || "$said" != "${SUCCESS:-}" ]]; then
    printf '%s: status %d\n%s\n' "$*" "$status" "$said" >&2
    return 1
  fi
}
quiet desktop-file-validate "$desktop"
SUCCESS="✔ Validation was successful." quiet appstreamcli validate --pedantic --no-net "$metainfo"
echo "desktop-file-validate and appstreamcli validate --pedantic: nothing to report"

python3 - "$metainfo" "$icon" "$(project_version)" <<'PY'
import re, sys, xml.etree.ElementTree as ET
metainfo, icon, version = sys.argv[1:]
if ET.parse(icon).getroot().tag != "{http://www.w3.org/2000/svg}svg":
    sys.exit(f"{icon}: not an SVG image")
listed = [(r.get("version"), r.get("date")) for r in ET.parse(metainfo).iter("release")]
changelog = re.findall(r"^## (\S+) \((\d{4}-\d\d-\d\d)\)$", open("CHANGELOG.md").read(), re.M)
if listed != changelog:
    sys.exit(f"{metainfo} lists the releases {listed}, CHANGELOG.md {changelog}")
if version not in [v for v, _ in listed]:
    sys.exit(f"{metainfo}: no release {version}")
print(f"releases in the metainfo as in CHANGELOG.md: {', '.join(v for v, _ in listed)}")
PY

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install build/release --prefix /usr >/dev/null
for installed in applications/$id.desktop metainfo/$id.metainfo.xml \
  icons/hicolor/scalable/apps/$id.svg; do
  cmp "$root/usr/share/$installed" "desktop/$(basename "$installed")"
done
SUCCESS="✔ Validation was successful." quiet appstreamcli validate-tree --pedantic --no-net "$root"
echo "cmake --install: the entry, the metainfo and the icon in /usr/share, valid together"
