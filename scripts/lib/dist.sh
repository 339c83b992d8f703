# Sourced by the scripts that build and check downloads, from the repository root: the version,
# the packing of the downloads, and the checks they share.

# The repository, for the checks that run from another folder.
repository=$PWD

# The Linux builds: Debian architecture, the tarball's name for it, compiler triple (- for the
# native build, preset release; the others' preset is cross-ARCH, in build/cross/ARCH), qemu-user
# command, and whether the program is a static PIE: Debian 12's C library for armhf, ppc64el
# and s390x has no rcrt1.o, so there it is a static program that is not a PIE.
linux_targets=(
  "amd64   x86_64  -                     -            pie"
  "arm64   aarch64 aarch64-linux-gnu     qemu-aarch64 pie"
  "armhf   armv7   arm-linux-gnueabihf   qemu-arm     --no-pie"
  "ppc64el ppc64le powerpc64le-linux-gnu qemu-ppc64le --no-pie"
  "s390x   s390x   s390x-linux-gnu       qemu-s390x   --no-pie"
  "i386    i686    i686-linux-gnu        qemu-i386    pie"
)

# The project's version, from project() in CMakeLists.txt.
project_version() {
  sed -n 's/^project(konverter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt
}

# The Debian package's version, from debian/changelog.
deb_version() {
  dpkg-parsechangelog -S Version
}

# Runs the golden sessions (tests/dialogue.json) through the command given (e.g. qemu-arm
# path/konverter) and compares the bytes and the status with the file's.
check_dialogue() {
  python3 "$repository/tests/golden.py" -- "$@" >/dev/null
}

# Files get the last commit's time, so that archives do not depend on when they were made.
source_date_epoch() {
  git log -1 --format=%ct
}

# pack_tarball BINARY MANDIR OUT.tar.gz TOP: a deterministic tarball (sorted entries, owner 0,
# the commit's time, gzip without a name or time) of TOP/ holding BINARY, stripped, as konverter,
# the man pages from MANDIR (konverter.1, konverter.et.1), README.md, LICENSE, CHANGELOG.md and
# the application menus' entry, icon and metainfo (desktop/). STRIP names the strip program for
# the binary's architecture.
pack_tarball() {
  local binary=$1 mandir=$2 out=$3 top=$4 stage
  stage=$(mktemp -d)
  install -d -m 755 "$stage/$top"
  "${STRIP:-strip}" -o "$stage/$top/konverter" "$binary"
  chmod 755 "$stage/$top/konverter"
  install -m 644 "$mandir/konverter.1" "$mandir/konverter.et.1" README.md LICENSE CHANGELOG.md \
    desktop/* "$stage/$top/"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$(source_date_epoch)" \
    --format=gnu -C "$stage" -cf - "$top" | gzip -n -9 >"$out"
  rm -rf "$stage"
}

# zip_folder DIR TOP OUT.zip: a deterministic zip of the files of DIR/TOP (a folder of files):
# sorted entries, no extra fields, every file with the commit's time in UTC.
zip_folder() {
  local dir=$1 top=$2 out
  out=$(realpath -m "$3")
  TZ=UTC touch -d "@$(source_date_epoch)" "$dir/$top"/*
  rm -f "$out"
  (cd "$dir" && find "$top" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -9 -q "$out" -@)
}

# pack_zip EXE OUT.zip TOP: the Windows download, a deterministic zip of TOP/ holding EXE,
# stripped, README.md, LICENSE and CHANGELOG.md.
pack_zip() {
  local exe=$1 out=$2 top=$3 stage
  stage=$(mktemp -d)
  install -d -m 755 "$stage/$top"
  x86_64-w64-mingw32-strip -o "$stage/$top/konverter.exe" "$exe"
  chmod 755 "$stage/$top/konverter.exe"
  install -m 644 README.md LICENSE CHANGELOG.md "$stage/$top/"
  zip_folder "$stage" "$top" "$out"
  rm -rf "$stage"
}

# pack_msi EXE OUT.msi [VERSION]: the Windows installer (msi/konverter.wxs, built with wixl) of
# VERSION (the project's by default) holding EXE, stripped, README.md, LICENSE and CHANGELOG.md,
# with the icon konverter.ico from EXE's folder (the build renders it beside the program).
# wixl stamps the package with the time and a random package code: it runs at the commit's time
# (faketime), and msibuild then sets the package code. Product and package codes are name-based
# UUIDs under the fixed UpgradeCode: the product code from the version, the package code also
# from the commit's time. The cabinet keeps the files' times: they get the commit's.
pack_msi() {
  local exe=$1 out=$2 version=${3:-$(project_version)} stage epoch upgrade product package
  stage=$(mktemp -d)
  epoch=$(source_date_epoch)
  # strip writes the time into the program's header: the commit's.
  SOURCE_DATE_EPOCH=$epoch x86_64-w64-mingw32-strip -o "$stage/konverter.exe" "$exe"
  install -m 644 README.md LICENSE CHANGELOG.md "$(dirname "$exe")/konverter.ico" "$stage/"
  touch -d "@$epoch" "$stage"/*
  upgrade=$(sed -n 's/.*UpgradeCode="\([-0-9A-F]*\)".*/\1/p' msi/konverter.wxs)
  read -r product package < <(python3 -c '
import sys, uuid
upgrade, version, epoch = uuid.UUID(sys.argv[1]), sys.argv[2], sys.argv[3]
codes = (uuid.uuid5(upgrade, f"product {version}"), uuid.uuid5(upgrade, f"package {version} {epoch}"))
print(*(str(code).upper() for code in codes))' "$upgrade" "$version" "$epoch")
  # wixl takes the sources' paths relative to the folder it runs in.
  cp msi/konverter.wxs "$stage/"
  (cd "$stage" && TZ=UTC faketime -f "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" \
    wixl -a x64 -D Version="$version" -D Files=. -D ProductCode="$product" -o konverter.msi \
    konverter.wxs &&
    msibuild konverter.msi -s "Pelmorastik konverter $version" "The konverter authors" \
      "x64;1033" "{$package}") || { rm -rf "$stage"; return 1; }
  mv "$stage/konverter.msi" "$out"
  rm -rf "$stage"
}

# build_deb WORKDIR [nocheck]: builds the Debian package from a copy of the sources in WORKDIR the
# standard way (dpkg-buildpackage, with the tests unless nocheck) and prints the .deb's path.
# nocheck is also the build profile: the tests' build dependencies are then not needed.
build_deb() {
  local work=$1 check=${2:-} version src
  version=$(project_version)
  src=$work/konverter-$version
  rm -rf "$work" && mkdir -p "$src"
  git ls-files -z --cached --others --exclude-standard | tar --null -c -T - | tar -x -C "$src"
  # Files older than SOURCE_DATE_EPOCH would keep their own time in the package: all get it.
  find "$src" -exec touch -h -d "@$(source_date_epoch)" {} +
  (cd "$src" && DEB_BUILD_OPTIONS=${check:+nocheck} DEB_BUILD_PROFILES=${check:+nocheck} \
    dpkg-buildpackage -us -uc -b \
    >../build.log 2>&1) || { tail -n 80 "$work/build.log" >&2; return 1; }
  echo "$work/konverter_$(deb_version)_$(dpkg --print-architecture).deb"
}

# lint_deb DEB: lintian, failing on errors and warnings.
lint_deb() {
  local deb=$1 lintdir status=0
  if [[ "$(id -u)" -eq 0 ]] && command -v runuser >/dev/null; then
    # lintian advises against running as root. As nobody it may not enter this folder (a home
    # folder is private): it checks a world-readable copy in a folder of its own.
    lintdir=$(mktemp -d)
    chmod 755 "$lintdir"
    install -m 644 "$deb" "$lintdir/"
    (cd "$lintdir" && HOME=$lintdir runuser -u nobody -- \
      lintian --fail-on error,warning --display-info "$(basename "$deb")") || status=$?
    rm -rf "$lintdir"
    return "$status"
  fi
  lintian --fail-on error,warning --display-info "$deb"
}
