#!/usr/bin/env bash
# Builds the Windows installer (as scripts/release.sh does) and checks it under Wine: an older
# version installs, this one replaces it, the installed konverter.exe and documents are the
# packed ones, the program holds a piped dialogue byte for byte, the Start menu shortcut and the
# App Paths entry point at it, the shortcut and Add or Remove Programs show konverter's icon, and
# uninstalling removes the files, the folder, the shortcut, the icon and the registry entries.
# Builds konverter.exe with the preset windows.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/build.sh
source scripts/lib/dist.sh

version=$(project_version)
build_preset windows
msi=build/windows/konverter-$version-win64.msi
older=build/windows/older/konverter-0.9.0-win64.msi
mkdir -p build/windows/older
pack_msi build/windows/konverter.exe "$msi"
pack_msi build/windows/konverter.exe "$older" 0.9.0
ls -l "$msi"
scripts/check-msi-tables.sh "$msi" build/windows/konverter.ico "$version"

source scripts/lib/wine.sh
wine_server
got=$(mktemp)
trap 'rm -f "$got"; "$wineserver" -k 2>/dev/null || true' EXIT
app_paths='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\konverter.exe'
uninstall='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
folder=$WINEPREFIX/drive_c/Program\ Files/konverter
# Wine puts a per-machine installation's shortcuts in the user's Start menu, Windows in the
# common one: either will do.
shortcuts=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
  "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs)

msiexec() {
  "$wine" msiexec "$@" /qn || { echo "msiexec $*: status $?" >&2; return 1; }
}
# What Windows lists as installed of konverter, one a line: product code and version.
installed_products() {
  local key
  for key in $("$wine" reg query "$uninstall" | tr -d '\r' | grep -o '{[-0-9A-F]*}$'); do
    if [[ "$("$wine" reg query "$uninstall\\$key" /v DisplayName)" == *"Pelmorastik konverter"* ]]
    then
      "$wine" reg query "$uninstall\\$key" /v DisplayVersion | tr -d '\r' |
        awk -v key="$key" '/DisplayVersion/ { print key, $3 }'
    fi
  done
}
installed_versions() {
  installed_products | cut -d ' ' -f 2
}
# The shortcuts named after konverter in the Start menus.
find_shortcuts() {
  find "${shortcuts[@]}" -iname '*konverter*' 2>/dev/null || true
}
# The icons that Windows Installer keeps for konverter (one per installed version).
find_icons() {
  find "$WINEPREFIX/drive_c/windows/Installer" -iname konverter.ico 2>/dev/null || true
}
# Nothing of konverter left: no files, no folder, no shortcut, no icon, no registry entries.
check_removed() {
  local left
  left=$(
    find "$folder" 2>/dev/null || true
    find_shortcuts
    find_icons
    if "$wine" reg query "$app_paths" >/dev/null 2>&1; then echo "$app_paths"; fi
    installed_versions
  )
  [[ -z "$left" ]] || { printf 'left behind:\n%s\n' "$left" >&2; return 1; }
}

echo "== what an earlier run left removed"
installed_products | while read -r code _; do msiexec /x "$code"; done
rm -rf "$folder" && find_shortcuts | xargs -r -d '\n' rm -rf
"$wine" reg delete "$app_paths" /f >/dev/null 2>&1 || true
check_removed

echo "== install 0.9.0, then $version over it"
msiexec /i "$older"
[[ "$(installed_versions)" == 0.9.0 ]] || { echo "0.9.0 not installed" >&2; exit 1; }
msiexec /i "$msi"
versions=$(installed_versions)
[[ "$versions" == "$version" ]] || { printf 'installed:\n%s\n' "$versions" >&2; exit 1; }
echo "installed: $version alone"

echo "== the installed files"
SOURCE_DATE_EPOCH=$(source_date_epoch) x86_64-w64-mingw32-strip -o build/windows/konverter-stripped.exe build/windows/konverter.exe
cmp build/windows/konverter-stripped.exe "$folder/konverter.exe"
for doc in README.md LICENSE CHANGELOG.md; do cmp "$doc" "$folder/$doc"; done
listed=$(cd "$folder" && ls | LC_ALL=C sort | tr '\n' ' ')
[[ "$listed" == "CHANGELOG.md LICENSE README.md konverter.exe " ]] ||
  { echo "the folder holds: $listed" >&2; exit 1; }
echo "C:\\Program Files\\konverter: $listed"
# The golden dialogues, piped, with Windows line ends.
if ! python3 tests/golden.py --crlf -- "$wine" 'C:\Program Files\konverter\konverter.exe'; then
  echo "the installed konverter.exe: the dialogue is not byte for byte right" >&2
  exit 1
fi
echo "the installed konverter.exe holds the dialogue byte for byte"

echo "== found by name and in the Start menu"
exe='C:\Program Files\konverter\konverter.exe'
"$wine" reg query "$app_paths" | tr -d '\r' | tee "$got"
grep -qxF "    (Default)    REG_SZ    $exe" "$got" &&
  grep -qxF '    Path    REG_SZ    C:\Program Files\konverter\' "$got" ||
  { echo "App Paths: not the installed konverter.exe and its folder" >&2; exit 1; }
mapfile -t links < <(find_shortcuts)
[[ ${#links[@]} -eq 1 && "$(basename "${links[0]}")" == "Pelmorastik konverter.lnk" ]] ||
  { echo "Start menu shortcuts: ${links[*]}" >&2; exit 1; }
grep -qaF "$exe" "${links[0]}" || { echo "the shortcut does not start $exe" >&2; exit 1; }
# Windows opens a console window for a console program started from a shortcut.
[[ "$(x86_64-w64-mingw32-objdump -p "$folder/konverter.exe")" == *"(Windows CUI)"* ]] ||
  { echo "konverter.exe is not a console program" >&2; exit 1; }
echo "Start menu: ${links[0]#"$WINEPREFIX/"} starts $exe, a console program"

echo "== its icon and its entry in Add or Remove Programs"
# Windows Installer keeps the product's icon in a folder of its own; the shortcut shows it, and
# so does Add or Remove Programs (the product's ProductIcon), beside the version and publisher.
code=$(installed_products | cut -d ' ' -f 1)
icon="C:\\windows\\Installer\\$code\\konverter.ico"
[[ "$(find_icons)" == "$WINEPREFIX/drive_c/windows/Installer/$code/konverter.ico" ]] ||
  { printf 'the icons kept: %s\n' "$(find_icons)" >&2; exit 1; }
cmp build/windows/konverter.ico "$(find_icons)"
"$wine" reg query 'HKLM\Software\Classes\Installer\Products' /s | tr -d '\r' |
  grep -qxF "    ProductIcon    REG_SZ    $icon" || { echo "no ProductIcon $icon" >&2; exit 1; }
# The shortcut names its icon in UTF-16.
python3 - "${links[0]}" "$icon" <<'EOF' || { echo "the shortcut does not show $icon" >&2; exit 1; }
import sys
sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())
EOF
"$wine" reg query "$uninstall\\$code" /v Publisher | tr -d '\r' |
  grep -qxF '    Publisher    REG_SZ    The konverter authors' ||
  { echo "Add or Remove Programs: not published by The konverter authors" >&2; exit 1; }
"$wine" reg query "$uninstall\\$code" /v NoModify | tr -d '\r' |
  grep -qxF '    NoModify    REG_DWORD    0x1' ||
  { echo "Add or Remove Programs offers to modify konverter" >&2; exit 1; }
echo "the shortcut and Add or Remove Programs show $icon; publisher The konverter authors;" \
  "no Modify"

echo "== uninstall"
msiexec /x "$msi"
check_removed
echo "uninstalled: no file, folder, shortcut, icon or registry entry left"
