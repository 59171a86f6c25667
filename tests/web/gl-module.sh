#!/usr/bin/env bash
# The browser's GL against the desktop's without a browser: tests/web/glScenes.cpp's scenes
# drawn by the desktop's program (freeglut and Mesa's llvmpipe, on a private Xvfb display) and
# by the same scenes built natively on the web platform's GL (engine/platform/web/gl/) over
# tests/web/webglStandIn.cpp, then compared pixel for pixel as gl-scenes.sh compares the
# browser's (glScenes --compare, with its tolerance for the filtering of textures).
#
#   tests/web/gl-module.sh DESKTOP_SCENES MODULE_SCENES FOLDER
#
# FOLDER keeps both pictures of each scene (desktop/, module/), as RGBA rows bottom first.
set -euo pipefail

fail() {
  echo "gl-module.sh: $*" >&2
  exit 1
}

[ $# -eq 3 ] || fail "usage: gl-module.sh DESKTOP_SCENES MODULE_SCENES FOLDER"
desktop=$1
module=$2
work=$3
command -v Xvfb > /dev/null || fail "Xvfb is missing"
rm -rf "$work"
mkdir -p "$work/desktop" "$work/module"

echo "Drawing on the desktop (Mesa on Xvfb)"
# A display of its own, on a number the server picks, so that tests beside it never meet it.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
status=0
# Mesa and freeglut keep what they allocate to the end, which a sanitized build would call leaks.
DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 \
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$desktop" "$work/desktop" || status=$?
kill "$xvfb"
wait "$xvfb" 2> /dev/null || true
[ "$status" -eq 0 ] || fail "the desktop's scenes failed ($status)"

echo "Drawing on the web platform's GL, natively"
"$module" "$work/module" || fail "the module's scenes failed"

echo "Comparing"
"$desktop" --compare "$work/desktop" "$work/module"
