#!/usr/bin/env bash
# Makes the Debian packages of a build tree that is built already:
#
#   packaging/make-packages.sh BUILD_DIR OUT_DIR
#
# OUT_DIR then holds corvimo_<version>_<arch>.deb,
# corvimo-dbgsym_<version>_<arch>.deb and the .buildinfo and .changes files
# that describe them. debhelper makes them (packaging/debian/rules) from what
# `cmake --install` puts in place; the programs are the build tree's own.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if (($# != 2)); then
  echo "usage: packaging/make-packages.sh BUILD_DIR OUT_DIR" >&2
  exit 2
fi
build="$(realpath "$1")"
out="$2"

# The changelog's latest entry is the version being packaged: a release
# changes both, or this says which is behind.
version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
program_version="$("$build/bin/corvimo-measure" --version)"
if [[ "$program_version" != "corvimo-measure $version" ]]; then
  echo "make-packages: the build is \"$program_version\", the latest entry of" \
       "packaging/debian/changelog is $version; add an entry for the new version" >&2
  exit 1
fi

# dpkg-buildpackage works in a source folder holding debian/ and writes the
# packages beside it. What an earlier run left there goes first, and nothing
# else of the folder.
mkdir -p "$out"
out="$(realpath "$out")"
rm -f "$out"/corvimo*.deb "$out"/corvimo*.buildinfo "$out"/corvimo*.changes
source_dir="$out/corvimo-$version"
rm -rf "$source_dir"
mkdir -p "$source_dir"
cp -R "$here/debian" "$source_dir/debian"
log="$out/dpkg-buildpackage.log"
if ! (cd "$source_dir" && CORVIMO_BUILD_DIR="$build" dpkg-buildpackage --build=binary --no-sign) >"$log" 2>&1; then
  cat "$log" >&2
  echo "make-packages: dpkg-buildpackage failed (log: $log)" >&2
  exit 1
fi
rm -rf "$source_dir"
ls "$out"/*.deb
