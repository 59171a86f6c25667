#!/bin/sh
# Records a game played by keys, at real speed, on a virtual display of its own: the way the
# replays beside this script were made. Needs xvfb-run and xdotool.
# usage: record-game.sh PROGRAM OUT.rpl OUT.png FRAMES MOVE...
#   a MOVE is KEY:SECONDS (the key held that long, then let go) or wait:SECONDS
# The program records into OUT.rpl and writes its last frame, frame FRAMES, to OUT.png.
set -eu
if [ -z "${RECORD_GAME_INSIDE:-}" ]; then
  RECORD_GAME_INSIDE=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
program=$1
replay=$2
shot=$3
frames=$4
shift 4
"$program" --record "$replay" --frames "$frames" --screenshot "$shot" --mute &
game=$!
window=$(xdotool search --sync --name "Vorlane Homage" | head -n 1)
xdotool windowfocus --sync "$window" || true
sleep 1
for move in "$@"; do
  key=${move%%:*}
  seconds=${move#*:}
  if [ "$key" = wait ]; then
    sleep "$seconds"
  else
    xdotool keydown "$key"
    sleep "$seconds"
    xdotool keyup "$key"
  fi
done
wait "$game"
