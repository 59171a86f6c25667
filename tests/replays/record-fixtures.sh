#!/bin/sh
# Records again the two games the Replays.RecordedGamesStillEndOnTheirPictures test replays,
# by the same keys at the same times (the games themselves differ: the seed is the clock's).
# Run it only when the game's rules change on purpose, and look at the pictures it writes.
# usage: record-fixtures.sh PROGRAM (build/bin/vorlane)
set -eu
here=$(dirname "$0")
program=$1

# A minute of turning, thrusting and shooting, until the ships are gone.
moves="space:0.1 wait:0.5"
for _ in $(seq 1 14); do
  moves="$moves Left:0.3 Up:0.05 wait:0.2 Up:0.05 Right:0.5 Up:0.05 Down:0.2 wait:0.3"
  moves="$moves Up:0.05 wait:0.4 Right:0.2 Up:0.05 wait:0.5"
done
# shellcheck disable=SC2086 # the moves are one word each, split on purpose
"$here/record-game.sh" "$program" "$here/turnsAndShots.rpl" "$here/turnsAndShots.png" 3600 $moves

# Thrust held into the rocks until the game is over, then a new game of turns and shots.
moves="space:0.1 Down:85 wait:3 space:0.1 wait:0.5"
for _ in $(seq 1 8); do
  moves="$moves Right:0.4 Up:0.05 wait:0.3 Up:0.05 Left:0.6 Up:0.05 Down:0.15 wait:0.5"
  moves="$moves Up:0.05 wait:0.3"
done
# shellcheck disable=SC2086 # the moves are one word each, split on purpose
"$here/record-game.sh" "$program" "$here/gameOverAndAgain.rpl" "$here/gameOverAndAgain.png" 7500 \
  $moves
