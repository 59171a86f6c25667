#!/usr/bin/env bash
# Builds the .deb from a build folder into a folder of its own and holds it to lintian: any
# error or warning fails. Run as ctest does: lint-package.sh BUILD_FOLDER
set -euo pipefail

build=$1
out=$(mktemp -d "${TMPDIR:-/tmp}/vorlane-deb-XXXXXX")
trap 'rm -rf "$out"' EXIT

# Quietly unless it fails: CPack's progress says nothing a failure would not repeat.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" > "$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
shopt -s nullglob
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "expected one .deb, found ${#debs[@]}"
  cat "$out/cpack.log"
  exit 1
fi

# The package's version and the changelog's top entry move together, or the changelog
# speaks of another package than the one it comes in.
packaged=$(dpkg-deb -f "${debs[0]}" Version)
mkdir "$out/unpacked"
dpkg-deb -x "${debs[0]}" "$out/unpacked"
logged=$(gzip -dc "$out/unpacked/usr/share/doc/vorlane/changelog.Debian.gz" |
  dpkg-parsechangelog -l - -S Version)
if [ "$packaged" != "$logged" ]; then
  echo "the package is version $packaged but its changelog's top entry is $logged"
  exit 1
fi

# Informational tags are shown but do not fail; root may run it (CI does). A lintian that
# cannot run at all fails too.
status=0
lintian --allow-root --fail-on error,warning --info --display-info "${debs[0]}" \
  > "$out/lintian.log" 2>&1 || status=$?
cat "$out/lintian.log"
if [ "$status" -ne 0 ] || grep -qE '^[EW]: ' "$out/lintian.log"; then
  echo "lintian found errors or warnings in $(basename "${debs[0]}")"
  exit 1
fi
# One note fails too: the game's data under /usr/share outweighing the program by far, past
# 4 MB. The font images are stored compressed to stay under it; an image or a sound grown
# large brings it back, and wants a look before it ships.
if grep -q ' arch-dep-package-has-big-usr-share ' "$out/lintian.log"; then
  echo "$(basename "${debs[0]}") holds too much data under /usr/share: see the note above"
  exit 1
fi
