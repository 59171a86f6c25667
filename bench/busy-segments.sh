#!/usr/bin/env bash
# The line segments one frame of the busy game draws, as the plain GPU page draws them
# (bench/plainPage.html): the frame recorded from the real program (bench/glCallRecorder.c) on a
# private Xvfb, then drawn again by bench/glReplay.c in GL's feedback mode, which hands back
# each segment in window coordinates.
#   bench/busy-segments.sh [BUILD] FRAME OUT.json
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
frame="$2"
out="$3"
game="$build/bin/vorlane"
recorder="$build/bench/libvorlane_gl_recorder.so"
replay="$build/bench/vorlane_gl_replay"
for program in "$game" "$recorder" "$replay"; do
  if [ ! -e "$program" ]; then
    echo "missing $program: build first (cmake --build $build)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=bench/virtual-display.sh
source "$root/bench/virtual-display.sh"
start_virtual_display "$work"

SDL_AUDIODRIVER=dummy VORLANE_RECORD_FILE="$work/busy.rec" VORLANE_RECORD_FIRST="$frame" VORLANE_RECORD_FRAMES=1 \
  LD_PRELOAD="$recorder" "$game" --fixed-dt 0.016666666666666666 --frames "$frame" --mute \
  --seed 1 --press "$(busy_game_press "$frame")" >/dev/null 2>&1
SDL_AUDIODRIVER=dummy "$replay" "$work/busy.rec" --frames 1 --segments 1 "$out" 2>"$work/replay.log" |
  grep '^segments' || { cat "$work/replay.log" >&2; exit 1; }
