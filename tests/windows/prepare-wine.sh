#!/usr/bin/env bash
# Prepares the wine tests (wineTest.cpp): unpacks the Windows zip as a player would, and makes
# the wine prefix they share in the build folder, once for each wine version (making one takes
# 5 to 7 s and some 700 MB). Each run then puts the prefix back as the tests expect it: windows
# left unmanaged (Xvfb has no window manager, for which wine waits 2 s as each window closes),
# the display at 96 dpi.
#   prepare-wine.sh WORK ZIP
set -euo pipefail

fail() {
  echo "prepare-wine.sh: $*" >&2
  exit 1
}

[ $# = 2 ] || fail "usage: prepare-wine.sh WORK ZIP"
work=$1
zip=$2
[ -f "$zip" ] || fail "no zip $zip: run make windows"
for tool in wine wineboot wineserver xvfb-run python3; do
  command -v "$tool" > /dev/null || fail "no $tool: run scripts/build-deps.sh windows"
done

mkdir -p "$work"
rm -rf "$work/unpacked"
python3 -m zipfile -e "$zip" "$work/unpacked"

export WINEPREFIX=$work/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
made_by=$(wine --version)
if [ "$(cat "$work/prefix-made-by" 2> /dev/null)" != "$made_by" ]; then
  rm -rf "$WINEPREFIX" "$work/prefix-made-by"
  fresh=1
else
  fresh=0
fi

# One display around wine's server and desktop, and the server ended with it.
# shellcheck disable=SC2016 # expanded by the shell inside the display
settle='
  set -e
  if [ "$fresh" = 1 ]; then wineboot --init; fi
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f
  wine reg delete "HKCU\\Control Panel\\Desktop" /v LogPixels /f 2> /dev/null || true
  wineserver -w'
started=$(date +%s.%N)
fresh=$fresh xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$settle" > "$work/prepare.log" 2>&1 ||
  fail "wine could not make or settle its prefix: see $work/prepare.log"
[ "$fresh" = 1 ] && echo "$made_by" > "$work/prefix-made-by"
awk -v a="$started" -v b="$(date +%s.%N)" -v fresh="$fresh" \
  'BEGIN { printf "wine prefix %s in %.1f s\n", fresh ? "made" : "settled", b - a }'
