#!/usr/bin/env bash
# Frame pacing of the real program beside the clear-and-swap floor, on one Xvfb with Mesa's
# software renderer, quiet and with every core loaded by stress-ng: build/bin/vorlane in a busy
# scripted game (turning and firing), paced by itself, and build/bench/vorlane_minimal_glut, run
# in turns. Neither program is changed: bench/swapTimes.c, preloaded into both, notes when each
# glXSwapBuffers returns. Prints, for each program, the deviation of the intervals between
# presented frames from the 60 Hz period (p50, p99 and maximum), how many intervals were over
# two periods and the frame rate, with the game's figures over the floor's.
#
# Usage: bench/pacing.sh [--check] [BUILD_DIR]   (default: build)
#   SECONDS_EACH=120: how long each program runs in each state of the machine
#   --check: a couple of seconds each, so a change that breaks the script is caught
set -euo pipefail

check_only=0
if [ "${1:-}" = --check ]; then
  check_only=1
  shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
# The check loads one core only: it runs among the other tests, whose timing it must not upset.
if [ "$check_only" = 1 ]; then
  seconds="${SECONDS_EACH:-2}"
  workers=1
else
  seconds="${SECONDS_EACH:-120}"
  workers="$(nproc)"
fi
frames=$((seconds * 60))

game="$build/bin/vorlane"
minimal="$build/bench/vorlane_minimal_glut"
swap_times="$build/bench/libvorlane_swap_times.so"
for program in "$game" "$minimal" "$swap_times"; do
  if [ ! -e "$program" ]; then
    echo "missing $program: build first (cmake --build $build)" >&2
    exit 1
  fi
done
if ! command -v stress-ng >/dev/null; then
  echo "stress-ng is needed to load the machine (scripts/install-deps.sh test)" >&2
  exit 1
fi

work="$(mktemp -d)"
xvfb_pid=""
stress_pid=""
cleanup() {
  if [ -n "$stress_pid" ]; then kill "$stress_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=bench/virtual-display.sh
source "$root/bench/virtual-display.sh"
start_virtual_display "$work"

press="$(busy_game_press "$frames")"

# One run of a program, its presented frames' times into the file named.
run() {
  local times="$1"
  shift
  local status=0
  VORLANE_SWAP_TIMES_FILE="$times" LD_PRELOAD="$swap_times" "$@" --frames "$frames" \
    >/dev/null 2>"$work/run.log" || status=$?
  local shown
  shown="$(wc -l <"$times" 2>/dev/null || echo 0)"
  if [ "$status" != 0 ] || [ "$shown" != "$frames" ]; then
    echo "FAILED: a run showed $shown of $frames frames, status $status: $*" >&2
    cat "$work/run.log" >&2
    exit 1
  fi
}

# Both programs in turns, in one state of the machine.
run_both() {
  local state="$1"
  run "$work/$state-game" "$game" --seed 1 --press "$press"
  run "$work/$state-floor" "$minimal"
}

# A run's figures: p50, p99 and maximum deviation from the period (ms), intervals over two
# periods, frames a second. The first half second (start-up, the vsync probe) is left out.
figures() {
  awk -v deviations="$work/deviations" -v counts="$work/counts" '
    { t[NR] = $1 }
    END {
      period = 1 / 60; first = 31; over = 0
      for (i = first + 1; i <= NR; ++i) {
        d = t[i] - t[i - 1]
        print (d > period ? d - period : period - d) * 1000 > deviations
        if (d > 2 * period) ++over
      }
      printf "%d %.6f\n", over, (NR - first) / (t[NR] - t[first]) > counts
    }' "$1"
  local over fps
  read -r over fps <"$work/counts"
  sort -g "$work/deviations" >"$work/sorted"
  awk -v over="$over" -v fps="$fps" '
    { dev[NR] = $1 }
    function at(q,   i) { i = int(q * NR + 0.999999); if (i < 1) i = 1; return dev[i] }
    END { printf "%.2f %.2f %.2f %d %.2f\n", at(0.5), at(0.99), dev[NR], over, fps }
  ' "$work/sorted"
}

echo "Pacing on display $DISPLAY, software GL, $seconds s ($frames frames) each program" \
  "in each state..."
run_both quiet
stress-ng --cpu "$workers" --timeout "$((2 * seconds + 30))s" >/dev/null 2>&1 &
stress_pid=$!
sleep 1
run_both loaded
kill "$stress_pid" 2>/dev/null || true
wait "$stress_pid" 2>/dev/null || true
stress_pid=""

printf "%-8s %-30s %9s %9s %7s\n" "" "" vorlane floor ratio
for state in quiet loaded; do
  read -r -a game_figures < <(figures "$work/$state-game")
  read -r -a floor_figures < <(figures "$work/$state-floor")
  names=("p50 deviation, ms" "p99 deviation, ms" "maximum deviation, ms"
    "intervals over two periods" "frames a second")
  for i in "${!names[@]}"; do
    awk -v state="$state" -v name="${names[$i]}" -v g="${game_figures[$i]}" \
      -v f="${floor_figures[$i]}" 'BEGIN {
        printf "%-8s %-30s %9s %9s %7s\n", state, name, g, f, (f > 0 ? sprintf("%.2f", g / f) : "-")
      }'
  done
done
