#!/usr/bin/env bash
# The browser's GL against the desktop's without a browser: a program of tests/web/ built twice,
# as the desktop's (freeglut and Mesa's llvmpipe, run on a private Xvfb display) and natively on
# the web platform's GL (engine/platform/web/gl/) over tests/web/webglStandIn.cpp, run both ways
# and what each made compared:
#   scenes  glScenes.cpp's pictures, pixel for pixel as gl-scenes.sh compares the browser's
#           (glScenes --compare, with its tolerance for the filtering of textures);
#   states  glStates.cpp's answers to GL's queries, line for line.
#
#   tests/web/gl-module.sh scenes|states DESKTOP_PROGRAM MODULE_PROGRAM FOLDER
#
# FOLDER keeps what both made (desktop/ and module/: RGBA rows bottom first for the scenes, the
# answers in states.txt).
set -euo pipefail

fail() {
  echo "gl-module.sh: $*" >&2
  exit 1
}

[ $# -eq 4 ] || fail "usage: gl-module.sh scenes|states DESKTOP_PROGRAM MODULE_PROGRAM FOLDER"
kind=$1
desktop=$2
module=$3
work=$4
[ "$kind" = scenes ] || [ "$kind" = states ] || fail "scenes or states, not $kind"
command -v Xvfb > /dev/null || fail "Xvfb is missing"
rm -rf "$work"
mkdir -p "$work/desktop" "$work/module"

# Each program draws into its folder (scenes) or answers on its standard output (states).
run() {
  if [ "$kind" = scenes ]; then
    "$1" "$2"
  else
    "$1" > "$2/states.txt"
  fi
}

echo "Running on the desktop (Mesa on Xvfb)"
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
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} run "$desktop" "$work/desktop" || status=$?
kill "$xvfb"
wait "$xvfb" 2> /dev/null || true
[ "$status" -eq 0 ] || fail "the desktop's program failed ($status)"

echo "Running on the web platform's GL, natively"
run "$module" "$work/module" || fail "the module's program failed"

echo "Comparing"
if [ "$kind" = scenes ]; then
  "$desktop" --compare "$work/desktop" "$work/module"
else
  diff -u "$work/desktop/states.txt" "$work/module/states.txt" ||
    fail "the module's answers (+) are not the desktop's (-)"
  echo "$(wc -l < "$work/desktop/states.txt") lines of answers alike"
fi
