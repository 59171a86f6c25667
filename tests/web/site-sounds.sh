#!/usr/bin/env bash
# The site draws the game's sounds in the page (soundgenWorker.js running soundgen.js and
# soundgen.wasm, the generator built with emcc): they must be the very bytes the desktop's
# files are. Runs the site's worker in node (runSoundgenWorker.js), and the native generator,
# each into a folder of its own, and compares the two: the same file names, each file the same
# bytes. Exits non-zero on any difference, and when either generator fails.
#
#   tests/web/site-sounds.sh [SITE [NATIVE_SOUNDGEN]]
#
# SITE is a web build's site/ folder (build-web/site), NATIVE_SOUNDGEN the generator of a native
# build (build-tools/tools/vorlane_soundgen, as `make web` builds it).
# Not run by ctest: it needs a web build, which `make test` does not make.
set -euo pipefail

fail() {
  echo "site-sounds.sh: $*" >&2
  exit 1
}

repo=$(cd "$(dirname "$0")/../.." && pwd)
site=${1:-$repo/build-web/site}
soundgen=${2:-$repo/build-tools/tools/vorlane_soundgen}
[ -f "$site/soundgen.wasm" ] || fail "no soundgen.wasm in $site: build the site first (make web)"
[ -x "$soundgen" ] || fail "no native generator at $soundgen: build it first (make web does)"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/native"
"$soundgen" "$work/native" || fail "the native generator failed"
# This emscripten's loader fetches whenever there is a fetch, which node has had since 18: the
# worker's scope brings its own, reading the site's folder, and node's is kept out of it.
node --no-experimental-fetch "$repo/tests/web/runSoundgenWorker.js" "$site" "$work/site" ||
  fail "the site's generator failed"

native=$(cd "$work/native" && ls)
drawn=$(cd "$work/site" && ls)
[ -n "$native" ] || fail "the native generator wrote no file"
[ "$native" = "$drawn" ] ||
  fail "the site drew other files than the native generator wrote:" \
    "$(diff <(echo "$native") <(echo "$drawn") || true)"
differ=0
while read -r name; do
  if cmp "$work/native/$name" "$work/site/$name"; then
    echo "same bytes: $name"
  else
    differ=1
  fi
done <<< "$native"
[ "$differ" -eq 0 ] || fail "the site's sounds are not the native generator's"
echo "The site's sounds are the native generator's, byte for byte."
