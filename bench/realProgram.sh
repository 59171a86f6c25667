#!/usr/bin/env bash
# The real program beside the cheapest program on its stack: build/bin/vorlane on the title
# screen and in a busy game, and build/bench/vorlane_minimal_glut (a freeglut window that only
# clears and swaps), both paced to 60 frames a second by themselves, on one Xvfb with Mesa's
# software renderer. Prints CPU time per frame, start-up time and peak memory, and their ratios.
#
# Usage: bench/realProgram.sh [BUILD_DIR]   (default: build; FRAMES=600 REPEATS=3 STARTUPS=11)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
frames="${FRAMES:-600}"
repeats="${REPEATS:-3}"
startups="${STARTUPS:-11}"

game="$build/bin/vorlane"
minimal="$build/bench/vorlane_minimal_glut"
measure="$build/bench/vorlane_measure_run"
first_frame="$build/bench/libvorlane_first_frame.so"
for program in "$game" "$minimal" "$measure" "$first_frame"; do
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

# Xvfb picks a free display and writes its number to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1

# A busy game: Start at frame 10, then turning all the time and a shot every 8 frames.
press="10:start,20:left:$frames"
for ((f = 30; f < frames; f += 8)); do press+=",$f:fire"; done

# The programs are run in turns, one run of each at a time, so that a change in the machine's
# load while the script runs weighs on every program alike. Each run's line from
# vorlane_measure_run (wall s, user s, system s, peak KiB, first frame shown s) goes to the
# file of its kind.
run_kind() {
  local kind="$1"
  shift
  "$measure" "$first_frame" "$@" >>"$work/$kind"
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
done
for ((i = 0; i < repeats; ++i)); do
  run_kind title "$game" --frames "$frames"
  run_kind busy "$game" --seed 1 --frames "$frames" --press "$press"
  run_kind minimal "$minimal" --frames "$frames"
done
read -r game_start_wall game_start_cpu game_start_rss game_shown < <(medians game-start)
read -r min_start_wall min_start_cpu min_start_rss min_shown < <(medians minimal-start)
read -r title_wall title_cpu title_rss _ < <(medians title)
read -r busy_wall busy_cpu busy_rss _ < <(medians busy)
read -r min_wall min_cpu min_rss _ < <(medians minimal)

awk -v frames="$frames" \
  -v gsw="$game_start_wall" -v gsc="$game_start_cpu" -v gss="$game_shown" \
  -v msw="$min_start_wall" -v msc="$min_start_cpu" -v mss="$min_shown" \
  -v tw="$title_wall" -v tc="$title_cpu" -v tr="$title_rss" \
  -v bw="$busy_wall" -v bc="$busy_cpu" -v br="$busy_rss" \
  -v mw="$min_wall" -v mc="$min_cpu" -v mr="$min_rss" '
  # Per frame after start-up: the one-frame run is taken off the long run.
  function perFrame(total, once) { return (total - once) / (frames - 1) * 1000 }
  function fps(total, once) { return (frames - 1) / (total - once) }
  function row(name, game, minimal, unit) {
    printf "%-34s %10.3f %10.3f %8.2fx  %s\n", name, game, minimal, game / minimal, unit
  }
  BEGIN {
    printf "%-34s %10s %10s %9s\n", "", "vorlane", "minimal", "ratio"
    row("CPU per frame, title screen", perFrame(tc, gsc), perFrame(mc, msc), "ms")
    row("CPU per frame, busy game", perFrame(bc, gsc), perFrame(mc, msc), "ms")
    row("start to first frame shown", gss * 1000, mss * 1000, "ms")
    row("one-frame run, start to exit", gsw * 1000, msw * 1000, "ms")
    row("CPU of a one-frame run", gsc * 1000, msc * 1000, "ms")
    row("peak memory, title screen", tr / 1024, mr / 1024, "MiB")
    row("peak memory, busy game", br / 1024, mr / 1024, "MiB")
    printf "%-34s %10.2f %10.2f\n", "frames per second, title screen", fps(tw, gsw), fps(mw, msw)
    printf "%-34s %10.2f %10.2f\n", "frames per second, busy game", fps(bw, gsw), fps(mw, msw)
  }'
