#!/usr/bin/env bash
# The real program beside two floors, on one Xvfb with Mesa's software renderer, every program
# paced to 60 frames a second by itself: build/bin/vorlane on the title screen and in a busy
# game; build/bench/vorlane_minimal_glut, a freeglut window that only clears and swaps; and the
# same picture and sound: the game's own GL and sound calls of some frames, and its SDL set-up,
# recorded (bench/glCallRecorder.c, bench/soundCallRecorder.c) and done again in a loop by
# build/bench/vorlane_gl_replay, with no game code. Start-up is also set beside
# build/bench/vorlane_minimal_startup, which opens the game's window and sound device and shows
# one frame. Prints CPU time per frame, start-up time and peak memory, and
# their ratios; first it checks that a replayed frame is the game's own, pixel for pixel.
#
# Usage: bench/real-program.sh [--check] [BUILD_DIR]   (default: build)
#   FRAMES=600 REPEATS=3 STARTUPS=11; RECORD_FIRST=301 RECORD_FRAMES=60 (the frames replayed)
#   --check: only record, replay and compare the frames (a few frames unless told otherwise)
set -euo pipefail

check_only=0
if [ "${1:-}" = --check ]; then
  check_only=1
  shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
frames="${FRAMES:-600}"
repeats="${REPEATS:-3}"
startups="${STARTUPS:-11}"
if [ "$check_only" = 1 ]; then
  record_first="${RECORD_FIRST:-40}"
  record_frames="${RECORD_FRAMES:-5}"
else
  record_first="${RECORD_FIRST:-301}"
  record_frames="${RECORD_FRAMES:-60}"
fi
record_last=$((record_first + record_frames - 1))

game="$build/bin/vorlane"
minimal="$build/bench/vorlane_minimal_glut"
measure="$build/bench/vorlane_measure_run"
first_frame="$build/bench/libvorlane_first_frame.so"
recorder="$build/bench/libvorlane_gl_recorder.so"
replay="$build/bench/vorlane_gl_replay"
minimal_startup="$build/bench/vorlane_minimal_startup"
for program in "$game" "$minimal" "$measure" "$first_frame" "$recorder" "$replay" \
  "$minimal_startup"; do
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

press="$(busy_game_press "$frames")"

# The same picture: each scene's frames RECORD_FIRST on, recorded from a run at a fixed step so
# that another such run without the recorder draws them alike. That run's screenshot of the
# last recorded frame must be, pixel for pixel, the replay's drawing of it, or the floor is
# not the game's picture.
record() {
  local scene="$1"
  shift
  VORLANE_RECORD_FILE="$work/$scene.rec" VORLANE_RECORD_FIRST="$record_first" \
    VORLANE_RECORD_FRAMES="$record_frames" LD_PRELOAD="$recorder" \
    "$game" --fixed-dt 0.016666666666666666 --frames "$record_last" "$@" >/dev/null 2>&1
  "$game" --fixed-dt 0.016666666666666666 --frames "$record_last" "$@" \
    --screenshot "$work/$scene-game.png" >/dev/null 2>&1
  "$replay" "$work/$scene.rec" --frames "$record_frames" --png "$record_frames" \
    "$work/$scene-replay.png" >"$work/$scene-sound" 2>"$work/$scene-replay.log"
  local differ
  differ="$(compare -metric AE "$work/$scene-game.png" "$work/$scene-replay.png" null: 2>&1 ||
    true)"
  if [ "$differ" != 0 ]; then
    echo "FAILED: frame $record_last of the $scene replayed is not the game's:" \
      "$differ pixels differ" >&2
    cp "$work/$scene-game.png" "$work/$scene-replay.png" /tmp/ 2>/dev/null || true
    echo "(both frames copied to /tmp/$scene-game.png and /tmp/$scene-replay.png)" >&2
    exit 1
  fi
  # The sound side: every sound the game has, held by the replay, on an open device; and
  # sounds started where the game started some.
  local loaded plays device
  read -r _ _ loaded _ plays _ device <"$work/$scene-sound"
  if [ "${loaded%,}" != "$sound_files" ] || [ "$device" != open ] ||
    { [ "$scene" = busy ] && [ "${plays%,}" = 0 ]; }; then
    echo "FAILED: the $scene replay's sound is not the game's ($sound_files sound files):" \
      "$(cat "$work/$scene-sound")" >&2
    exit 1
  fi
  echo "$scene: frames match (frame $record_last, $(du -k "$work/$scene.rec" | cut -f1) KiB" \
    "recording of frames $record_first to $record_last)"
}
sound_files="$(find "$build/snd" -name '*.wav' | wc -l)"
record title
record busy --seed 1 --press "$press"
if [ "$check_only" = 1 ]; then exit 0; fi

# The programs are run in turns, one run of each at a time, so that a change in the machine's
# load while the script runs weighs on every program alike. Each run's line from
# vorlane_measure_run (wall s, user s, system s, peak KiB, first frame shown s) goes to the
# file of its kind.
run_kind() {
  local kind="$1"
  shift
  local status=0
  "$measure" "$first_frame" "$@" >>"$work/$kind" || status=$?
  if [ "$status" != 0 ]; then
    echo "FAILED: a $kind run exited with status $status: $*" >&2
    exit 1
  fi
}

# The median of each column of a kind's runs: wall s, CPU s, peak KiB, first frame shown s.
medians() {
  awk '
    { wall[NR] = $1; cpu[NR] = $2 + $3; rss[NR] = $4; shown[NR] = $5 }
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) {
        t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
      }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
      printf "%.6f %.6f %.0f %.6f\n", median(wall, NR), median(cpu, NR), median(rss, NR),
        median(shown, NR)
    }' "$work/$1"
}

echo "Measuring on display $DISPLAY, software GL, $frames paced frames, median of $repeats runs..."
for ((i = 0; i < startups; ++i)); do
  run_kind game-start "$game" --frames 1
  run_kind minimal-start "$minimal" --frames 1
  run_kind startup-floor "$minimal_startup"
  run_kind replay-title-start "$replay" "$work/title.rec" --frames 1
  run_kind replay-busy-start "$replay" "$work/busy.rec" --frames 1
done
for ((i = 0; i < repeats; ++i)); do
  run_kind title "$game" --frames "$frames"
  run_kind busy "$game" --seed 1 --frames "$frames" --press "$press"
  run_kind minimal "$minimal" --frames "$frames"
  run_kind replay-title "$replay" "$work/title.rec" --frames "$frames"
  run_kind replay-busy "$replay" "$work/busy.rec" --frames "$frames"
done
read -r game_start_wall game_start_cpu _ game_shown < <(medians game-start)
read -r min_start_wall min_start_cpu _ min_shown < <(medians minimal-start)
read -r floor_start_wall floor_start_cpu _ floor_shown < <(medians startup-floor)
read -r rts_wall rts_cpu _ rts_shown < <(medians replay-title-start)
read -r rbs_wall rbs_cpu _ _ < <(medians replay-busy-start)
read -r title_wall title_cpu title_rss _ < <(medians title)
read -r busy_wall busy_cpu busy_rss _ < <(medians busy)
read -r min_wall min_cpu min_rss _ < <(medians minimal)
read -r rt_wall rt_cpu rt_rss _ < <(medians replay-title)
read -r rb_wall rb_cpu rb_rss _ < <(medians replay-busy)

awk -v frames="$frames" \
  -v gsw="$game_start_wall" -v gsc="$game_start_cpu" -v gss="$game_shown" \
  -v msw="$min_start_wall" -v msc="$min_start_cpu" -v mss="$min_shown" \
  -v fsw="$floor_start_wall" -v fsc="$floor_start_cpu" -v fss="$floor_shown" \
  -v rtsw="$rts_wall" -v rtsc="$rts_cpu" -v rtss="$rts_shown" -v rbsw="$rbs_wall" -v rbsc="$rbs_cpu" \
  -v tw="$title_wall" -v tc="$title_cpu" -v tr="$title_rss" \
  -v bw="$busy_wall" -v bc="$busy_cpu" -v br="$busy_rss" \
  -v mw="$min_wall" -v mc="$min_cpu" -v mr="$min_rss" \
  -v rtw="$rt_wall" -v rtc="$rt_cpu" -v rtr="$rt_rss" \
  -v rbw="$rb_wall" -v rbc="$rb_cpu" -v rbr="$rb_rss" '
  # Per frame after start-up: the one-frame run is taken off the long run.
  function perFrame(total, once) { return (total - once) / (frames - 1) * 1000 }
  function fps(total, once) { return (frames - 1) / (total - once) }
  function row(name, game, minimal, same, unit) {
    printf "%-32s %9.3f %9.3f %7.2fx %9.3f %7.2fx  %s\n", name, game, minimal, game / minimal,
      same, game / same, unit
  }
  BEGIN {
    printf "%-32s %9s %9s %8s %9s %8s\n", "", "vorlane", "clear", "ratio", "same", "ratio"
    row("CPU per frame, title screen", perFrame(tc, gsc), perFrame(mc, msc),
      perFrame(rtc, rtsc), "ms")
    row("CPU per frame, busy game", perFrame(bc, gsc), perFrame(mc, msc), perFrame(rbc, rbsc),
      "ms")
    row("start to first frame shown", gss * 1000, mss * 1000, rtss * 1000, "ms")
    row("one-frame run, start to exit", gsw * 1000, msw * 1000, rtsw * 1000, "ms")
    row("CPU of a one-frame run", gsc * 1000, msc * 1000, rtsc * 1000, "ms")
    row("peak memory, title screen", tr / 1024, mr / 1024, rtr / 1024, "MiB")
    row("peak memory, busy game", br / 1024, mr / 1024, rbr / 1024, "MiB")
    printf "%-32s %9.2f %9.2f %8s %9.2f\n", "frames per second, title screen", fps(tw, gsw),
      fps(mw, msw), "", fps(rtw, rtsw)
    printf "%-32s %9.2f %9.2f %8s %9.2f\n", "frames per second, busy game", fps(bw, gsw),
      fps(mw, msw), "", fps(rbw, rbsw)
    printf "%-32s %9.3f %9s %8s %9.3f %7.2fx  ms\n", "start, window and sound alone", gss * 1000,
      "", "", fss * 1000, gss / fss
    print "clear: vorlane_minimal_glut, a window cleared and swapped"
    print "same: the same picture and sound replayed on the same libraries (vorlane_gl_replay)"
    print "window and sound alone: the same window and sound device, one frame"
    print "      (vorlane_minimal_startup)"
  }'
