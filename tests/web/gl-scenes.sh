#!/usr/bin/env bash
# The browser's GL against the desktop's: tests/web/glScenes.cpp draws the kinds of picture the
# game makes, built once natively (freeglut and Mesa's llvmpipe, on a private Xvfb display) and
# once with emcc on the web platform's GL (engine/platform/web/gl/), run in headless Chromium on
# SwiftShader's WebGL, then again with the page's WebGL saying its fragment shaders have no
# highp floats (glScenes.html#without-highp), where the module draws rectangles alone. Each
# scene's pictures are compared pixel for pixel; the script fails when they differ beyond what
# glScenes.cpp's tolerances allow (none but the filtering of textures).
#
#   tests/web/gl-scenes.sh [FOLDER]
#
# FOLDER (a temporary one by default, removed afterwards) keeps the builds and the pictures of
# each scene (desktop/, browser/, browser-without-highp/), as RGBA rows bottom first:
# `convert -size 800x600 -depth 8 rgba:FILE -flip x.png` shows one. Needs g++, freeglut, Xvfb, emcc (Debian's) and chromium.
set -euo pipefail

fail() {
  echo "gl-scenes.sh: $*" >&2
  exit 1
}

repo=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -ge 1 ]; then
  work=$1
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
work=$(cd "$work" && pwd)
for tool in g++ Xvfb em++ chromium base64; do
  command -v "$tool" > /dev/null || fail "$tool is missing"
done
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

warnings=(-std=c++17 -O2 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wold-style-cast -Werror)
web_gl=(gl.cpp glPrimitives.cpp glRaster.cpp glDraw.cpp wireSphere.cpp)

echo "Building the desktop's scenes"
g++ "${warnings[@]}" -I"$repo/engine/include" "$repo/tests/web/glScenes.cpp" \
  -o "$work/glScenes" -lglut -lGL

echo "Building the browser's scenes"
em++ "${warnings[@]}" -I"$repo/engine/include" -I"$repo" "$repo/tests/web/glScenes.cpp" \
  "${web_gl[@]/#/$repo/engine/platform/web/gl/}" "$repo/engine/platform/log.cpp" \
  -sMAX_WEBGL_VERSION=1 -sMIN_WEBGL_VERSION=1 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 \
  -sMINIFY_HTML=0 --shell-file "$repo/tests/web/glScenes.html" -o "$work/glScenes.html"

echo "Drawing on the desktop (Mesa on Xvfb)"
# The last run's display file goes first: the shell opens the new one in the background job, so
# the wait below could otherwise read the old number before it is emptied.
rm -rf "$work/desktop" "$work/browser" "$work/browser-without-highp" "$work/display"
mkdir -p "$work/desktop"
# A display of its own, on a number the server picks, so that tests beside it never meet it.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
status=0
DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 "$work/glScenes" "$work/desktop" ||
  status=$?
kill "$xvfb"
wait "$xvfb" 2> /dev/null || true
[ "$status" -eq 0 ] || fail "the desktop's scenes failed ($status)"

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox) # Chromium will not run its sandbox as root
# The page is one file (the program inside it), read from the disk: no server. Each scene's
# pixels end up in the page, base64 in a <pre>, which --dump-dom prints once the page is idle.
# Debian's /usr/bin/chromium is a wrapper adding flags of its own; a profile of its own keeps
# the run out of the user's and apart from other browsers running beside it.
chromium=/usr/lib/chromium/chromium
[ -x "$chromium" ] || chromium=chromium
# The scenes drawn in the browser into FOLDER, the page opened with #HASH, and compared.
draw_in_browser() {
  local folder=$1 hash=$2
  mkdir -p "$folder"
  timeout 300 "$chromium" --headless=new "${sandbox[@]}" --use-angle=swiftshader \
    --enable-unsafe-swiftshader --user-data-dir="$work/profile" --no-first-run \
    --disable-background-networking --virtual-time-budget=120000 --dump-dom \
    "file://$work/glScenes.html$hash" > "$folder/page.html" 2> "$folder/chromium.log" ||
    fail "chromium failed: see $folder/chromium.log"
  grep -q '<pre id="done">done</pre>' "$folder/page.html" ||
    fail "the page did not finish drawing: $(grep -o '<pre id="done">[^<]*' "$folder/page.html" || echo 'no word from it')"
  grep -o '<pre id="scene-[a-z0-9x-]*"' "$folder/page.html" | sed 's/<pre id="scene-//; s/"$//' |
    while read -r scene; do
      grep -o "<pre id=\"scene-$scene\">[^<]*" "$folder/page.html" | cut -d'>' -f2 | base64 -d \
        > "$folder/$scene.rgba"
    done
  echo "Comparing"
  "$work/glScenes" --compare "$work/desktop" "$folder"
}

echo "Drawing in the browser (Chromium, SwiftShader's WebGL)"
draw_in_browser "$work/browser" ""
# As on a GPU without highp floats in its fragment shaders: rectangles of whole pixels alone.
echo "Drawing in the browser, its WebGL without highp"
draw_in_browser "$work/browser-without-highp" "#without-highp"
