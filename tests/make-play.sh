#!/bin/bash
# make play's last step, the game, as a player's terminal shows it: what the program says and
# nothing of make's after it, and a status that fails when the game could not start. Run with
# the build left out (-o play-build), against a program put where make play builds it: the
# real one without a display, and a stand-in that ends with each status.
#
#   make-play.sh SOURCE PROGRAM
set -u

fail() {
  echo "make-play.sh: $*" >&2
  exit 1
}

[ $# = 2 ] || fail "usage: make-play.sh SOURCE PROGRAM"
source=$1
program=$2
[ -x "$program" ] || fail "no program $program"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# What make play says and its status, with the program at $work/bin/vorlane.
said=$work/said.txt
play() {
  (cd "$source" && env -u DISPLAY -u MAKEFLAGS -u MAKELEVEL "$@" make -o play-build play \
    PLAY_BUILD="$work") >"$said" 2>&1
}

failures=0
check() {
  local what=$1 status=$2 expected_status=$3 expected=$4
  local got
  got=$(cat "$said")
  if [ "$got" != "$expected" ]; then
    echo "FAIL $what: make play said:"
    cat "$said"
    echo "--- instead of:"
    echo "$expected"
    failures=$((failures + 1))
  fi
  if [ "$status" = 0 ] && [ "$expected_status" != 0 ]; then
    echo "FAIL $what: make play's status is 0, the game's $expected_status"
    failures=$((failures + 1))
  elif [ "$status" != 0 ] && [ "$expected_status" = 0 ]; then
    echo "FAIL $what: make play's status is $status, the game's 0"
    failures=$((failures + 1))
  fi
}

# The real program, without a display: its one line alone.
ln -s "$(realpath "$program")" "$work/bin/vorlane"
play
status=$?
line=$(head -n 1 "$said")
case $line in
  vorlane:*display*) ;;
  *) line="vorlane: ... display ..." ;;
esac
check "no display" "$status" 1 "$line"

# A program that says a line and ends with each status make play may meet.
rm "$work/bin/vorlane"
cat >"$work/bin/vorlane" <<'EOF'
#!/bin/sh
echo "vorlane: ended with $STAND_IN_STATUS" >&2
exit "$STAND_IN_STATUS"
EOF
chmod +x "$work/bin/vorlane"
for ended in 0 1 2 4; do
  play STAND_IN_STATUS=$ended
  check "status $ended" $? "$ended" "vorlane: ended with $ended"
done

[ "$failures" = 0 ] || exit 1
echo "make play ends with the game's words alone, failing when the game does"
