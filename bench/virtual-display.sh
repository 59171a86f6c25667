# shellcheck shell=bash
# Shared by the benchmark scripts that run the real program (sourced, not run): a private Xvfb
# on a free display, drawn by Mesa's software renderer, and the busy scripted game they play.

# Starts Xvfb, its display's number written into the folder given, and exports DISPLAY; sets
# xvfb_pid for the caller's clean-up. Ends the script with the server's log if it does not start.
start_virtual_display() {
  local work="$1"
  # Xvfb picks a free display and writes its number to the descriptor it is given.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  # shellcheck disable=SC2034  # read by the sourcing script's clean-up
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
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  export LIBGL_ALWAYS_SOFTWARE=1
}

# The --press script of a busy game of the given frames: Start at frame 10, then turning all
# the time and a shot every 8 frames.
busy_game_press() {
  local frames="$1" press="10:start,20:left:$1"
  for ((f = 30; f < frames; f += 8)); do press+=",$f:fire"; done
  echo "$press"
}
