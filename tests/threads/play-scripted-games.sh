#!/usr/bin/env bash
# Plays scripted games with a ThreadSanitizer build of the program (make test-threads builds
# it) and fails on any report the suppressions beside this script do not name: the program's
# own threads are the sound device's and Mesa's, and none of our code may race with them.
#
# Usage: tests/threads/play-scripted-games.sh PROGRAM
set -euo pipefail

program="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TSAN_OPTIONS="suppressions=$here/vorlane.supp exitcode=66"
export LIBGL_ALWAYS_SOFTWARE=1

failed=0
runs=0
play() {
  local name="$1"
  shift
  runs=$((runs + 1))
  if ! env "$@" >"$work/out" 2>"$work/errors" || grep -q "ThreadSanitizer" "$work/errors"; then
    echo "FAILED: $name" >&2
    cat "$work/errors" >&2
    failed=1
  fi
}

# Start-up and shut-down with the sound device's thread running from the first moment, many
# times over: hints set while that thread reads them were seen to race in a few runs of twenty.
for run in $(seq 20); do
  play "start-up $run" SDL_AUDIODRIVER=dummy xvfb-run -a "$program" --frames 2
done
# A refused device first: the fallback to the silent one.
for run in $(seq 5); do
  play "refused device $run" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/nonexistent/out.raw \
    xvfb-run -a "$program" --frames 2
done
# Whole games at real speed: turning, shots, thrust, a reset and a new game.
for seed in 1 2 3; do
  play "game $seed" SDL_AUDIODRIVER=dummy xvfb-run -a "$program" --seed "$seed" --frames 300 \
    --press 10:start,20:left:200,30:fire,60:fire,90:fire,120:thrust:30,200:reset,210:start
done

[ "$failed" -eq 0 ] && echo "ThreadSanitizer: no reports in $runs runs"
exit "$failed"
