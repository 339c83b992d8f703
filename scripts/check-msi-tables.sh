#!/usr/bin/env bash
# Checks, from its tables (msiinfo), what the installer gives Windows to show: the icon
# (the Icon table holds the build's konverter.ico) that the Start menu shortcut and Add or Remove
# Programs (ARPPRODUCTICON) use, and the version and publisher of that entry, which offers no
# Modify (ARPNOMODIFY).
# Usage: scripts/check-msi-tables.sh KONVERTER.MSI KONVERTER.ICO VERSION
set -euo pipefail
msi=$1 ico=$2 version=$3
# msiinfo exports a table's binary data as files in the folder it runs in: one of our own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
package=$(realpath "$msi")

# table NAME: the table's rows, tab-separated, without its three header lines.
table() {
  (cd "$work" && msiinfo export "$package" "$1") | tr -d '\r' | tail -n +4
}
fail() {
  echo "$msi: $*" >&2
  exit 1
}

icons=$(table Icon)
[[ "$icons" == $'konverter.ico\tIcon.konverter.ico' ]] || fail "the Icon table holds: $icons"
cmp -s "$work/Icon/Icon.konverter.ico" "$ico" ||
  fail "its icon konverter.ico is not $ico"
properties=$(table Property)
for wanted in ARPPRODUCTICON$'\t'konverter.ico ARPNOMODIFY$'\t'1 \
  Manufacturer$'\t'"The konverter authors" ProductVersion$'\t'"$version"; do
  grep -qxF "$wanted" <<<"$properties" || fail "no property ${wanted/$'\t'/ = }"
done
shortcut_icons=$(table Shortcut | cut -f 1,9)
[[ "$shortcut_icons" == $'StartMenu\tkonverter.ico' ]] ||
  fail "the shortcuts and their icons: $shortcut_icons"
echo "$msi: Icon konverter.ico (= $ico), ARPPRODUCTICON konverter.ico, the Start menu shortcut's" \
  "icon konverter.ico, ProductVersion $version, Manufacturer The konverter authors," \
  "ARPNOMODIFY 1"
