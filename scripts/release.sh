#!/usr/bin/env bash
# Makes every download of the current version in build/dist, and checks them:
#   konverter-X.Y.Z-linux-ARCH.tar.gz  static, stripped, hardened konverter for x86_64, aarch64,
#                                      armv7, ppc64le, s390x and i686, with the man pages,
#                                      README.md, LICENSE and CHANGELOG.md
#   konverter-X.Y.Z-win64.zip          konverter.exe for 64-bit Windows, with the documents
#   konverter-X.Y.Z-win64.msi          the same as a Windows installer
#   konverter_X.Y.Z-N_amd64.deb        the Debian package
#   konverter-X.Y.Z-web.html           the program as one self-contained web page
#   konverter-X.Y.Z-web-site.zip       the web site for a static host: the same page as an app
#                                      to install, offline after the first visit
#   SHA256SUMS                         for `sha256sum -c SHA256SUMS`
# The same commit gives the same bytes from any folder, at any time, by any user: times come
# from the last commit, build folders are mapped away and archives are packed deterministically.
# Installs what it needs first (scripts/setup.sh --release). Builds through the presets
# (release, cross-ARCH, windows), so it reuses the build trees of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --release
source scripts/lib/build.sh
source scripts/lib/dist.sh

version=$(project_version)
SOURCE_DATE_EPOCH=$(source_date_epoch)
export SOURCE_DATE_EPOCH
dist=build/dist
rm -rf "$dist" && mkdir -p "$dist"

for target in "${linux_targets[@]}"; do
  read -r arch name triple qemu pie <<<"$target"
  echo "== $name"
  if [[ "$triple" == - ]]; then
    preset=release dir=build/release strip=strip run=()
  else
    preset=cross-$arch dir=build/cross/$arch strip=$triple-strip run=("$qemu")
  fi
  build_preset "$preset" konverter
  scripts/check-hardening.sh "$dir/konverter" "$pie"
  top=konverter-$version-linux-$name
  STRIP=$strip pack_tarball "$dir/konverter" build/release "$dist/$top.tar.gz" "$top"
  # The download itself: one top folder, a static stripped binary that holds the dialogue.
  check=$(mktemp -d)
  tar -xzf "$dist/$top.tar.gz" -C "$check"
  [[ "$(ls "$check")" == "$top" ]] || { echo "$top.tar.gz: not one top folder $top" >&2; exit 1; }
  description=$(file -b "$check/$top/konverter")
  [[ "$description" == *static* && "$description" == *", stripped"* ]] ||
    { echo "$top: konverter is not static and stripped: $description" >&2; exit 1; }
  check_dialogue "${run[@]}" "$check/$top/konverter"
  echo "$top.tar.gz: $(tar -tzf "$dist/$top.tar.gz" | tr '\n' ' ')"
  rm -rf "$check"
done

echo "== win64"
build_preset windows
scripts/check-hardening.sh build/windows/konverter.exe
pack_zip build/windows/konverter.exe "$dist/konverter-$version-win64.zip" \
  "konverter-$version-win64"
unzip -Z1 "$dist/konverter-$version-win64.zip"
pack_msi build/windows/konverter.exe "$dist/konverter-$version-win64.msi"
msiinfo export "$dist/konverter-$version-win64.msi" File | tail -n +4 | cut -f 3

echo "== Debian package"
deb=$(build_deb build/dist-deb nocheck)
lint_deb "$deb"
cp "$deb" "$dist/"

echo "== web page"
mkdir -p build/web
scripts/build-web.sh >build/web/release.log 2>&1 || { cat build/web/release.log; exit 1; }
# The page's program, run under Node, passes the web tree's tests, as in scripts/test-web.sh: the
# golden sessions and the differential test (in UTF-8, as the page shows them).
ctest --preset web -j "$jobs"
cp build/web/konverter.html "$dist/konverter-$version-web.html"
# The web site: one top folder, a deterministic zip.
site=konverter-$version-web-site
stage=$(mktemp -d)
cp -r build/web/site "$stage/$site"
chmod 755 "$stage/$site" && chmod 644 "$stage/$site"/*
zip_folder "$stage" "$site" "$dist/$site.zip"
rm -rf "$stage"
unzip -Z1 "$dist/$site.zip"

echo "== SHA256SUMS"
(cd "$dist" && LC_ALL=C sha256sum -- * >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS &&
  sha256sum -c --quiet SHA256SUMS)
cat "$dist/SHA256SUMS"
