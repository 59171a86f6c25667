#!/bin/sh
# The README's commands, in its order, on a Debian 12 as small as one gets: a debootstrap
# minbase tree with git and a clone of this repository's last commit, entered with chroot. A
# player without sudo runs the first command, is told what to run as root, runs that, runs the
# first command again (which builds the game and stops at the missing display: there is no X
# server in the tree), then installs the game as docs/desktop.md's Install and .deb sections say.
#
# Not among the tests ctest runs: it downloads about 250 MB and takes about 1.3 GB of disk.
# Run it as root on a Debian 12 machine with debootstrap installed:
#   tests/fresh-machine.sh [FOLDER]     # the tree goes into FOLDER/root, kept for a look
# The packages come from the machine's own Debian mirror, read from its apt sources.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d "${TMPDIR:-/var/tmp}/vorlane-fresh-XXXXXX")}
root=$work/root
mkdir -p "$work"

say() { printf '\n== %s\n' "$*"; }
fail() {
  echo "fresh-machine: $*" >&2
  exit 1
}
megabytes() { du -sxm "$1" | cut -f1; }

# The first source of this machine that serves bookworm, one-line or deb822.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
  /etc/apt/sources.list.d/*.sources 2> /dev/null | awk '
  $1 == "deb" {
    i = 2
    if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
    if ($(i + 1) == "bookworm") { print $i; exit }
  }
  /^Types:/ { binary = / deb( |$)/ }
  /^URIs:/ { uri = $2 }
  /^Suites:/ { for (f = 2; f <= NF; f++) if ($f == "bookworm") suite = 1 }
  /^[ \t]*$/ { if (binary && uri && suite) { print uri; exit } binary = 0; uri = ""; suite = 0 }
  END { if (binary && uri && suite) print uri }' | head -n 1)
[ -n "$mirror" ] || fail "no bookworm source in /etc/apt: give this machine one first"

# Commands in the tree: setting it up, as root; the player's, through a login shell; and the
# player's su commands in the clone, from the player's environment (su asks root's password
# there, not here).
in_tree() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c "$1"; }
as_player() { chroot "$root" runuser -l player -c "$1"; }
player_su() {
  chroot "$root" env -i HOME=/home/player PATH=/usr/local/bin:/usr/bin:/bin:/usr/games \
    sh -c "cd /home/player/vorlane && $1"
}

say "debootstrap --variant=minbase bookworm from the machine's mirror"
[ ! -e "$root" ] || fail "$root is there already: give a folder of its own"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$work/debootstrap.log"
echo "the base system: $(megabytes "$root") MB on disk," \
  "$(du -cm "$root"/var/cache/apt/archives/*.deb | tail -n 1 | cut -f1) MB of it downloaded packages"

mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT

say "git, a player and the clone"
in_tree "apt-get install -y --no-install-recommends git" | grep -E '^(Need to get|After this)'
in_tree "id player > /dev/null 2>&1 || useradd -m player"
rm -rf "$root/home/player/vorlane"
git clone -q "$repo" "$root/home/player/vorlane"
git -C "$root/home/player/vorlane" checkout -q --detach "$(git -C "$repo" rev-parse HEAD)"
in_tree "chown -R player:player /home/player/vorlane"
if chroot "$root" sh -c 'command -v make' > /dev/null; then fail "the tree has make already"; fi
before=$(megabytes "$root")
echo "with git and the clone: $before MB"

say "the first command, as the player, without sudo"
status=0
as_player "cd vorlane && sh scripts/play.sh" > "$work/first.log" 2>&1 || status=$?
cat "$work/first.log"
[ "$status" -ne 0 ] || fail "it did not stop for want of root"
line=$(grep "su -c '" "$work/first.log") || fail "it did not say what to run as root"
command=$(echo "$line" | sed "s/.*su -c '\([^']*\)'.*/\1/")

say "what it said to run as root: su -c '$command'"
player_su "su -c '$command'" > "$work/root.log" 2>&1 ||
  { cat "$work/root.log"; fail "su -c '$command' failed"; }
grep -E '^(Need to get|After this)' "$work/root.log"

say "the first command again: builds the game, then stops at the missing display"
status=0
as_player "cd vorlane && sh scripts/play.sh" > "$work/play.log" 2>&1 || status=$?
tail -n 3 "$work/play.log"
if [ "$status" -eq 0 ] || ! grep -q "cannot open the display" "$work/play.log"; then
  fail "sh scripts/play.sh did not build and start the game (status $status)"
fi
after=$(megabytes "$root")
echo "with the packages and the build: $after MB, $((after - before)) MB more," \
  "$(megabytes "$root/home/player/vorlane/build-play") MB of it build-play/"

say "docs/desktop.md's Install section, as the player"
as_player 'cd vorlane && cmake --install build-play --prefix ~/.local/vorlane > /dev/null &&
  ~/.local/vorlane/games/vorlane --version'

say "docs/desktop.md's .deb section (lintian left out: make test brings it)"
deb=build-play/vorlane_0.1.0-1_amd64.deb
as_player "cd vorlane && (cd build-play && cpack > /dev/null) && dpkg-deb -c $deb | wc -l"
# As docs/desktop.md writes them: `su -`, since plain su keeps the player's path, without dpkg's
# /usr/sbin, and $PWD, since `su -` starts in root's home.
# shellcheck disable=SC2016
player_su 'su - -c "dpkg -i $PWD/'"$deb"'"'
as_player "cd / && vorlane --version"
if player_su "su - -c 'command -v vorlane'"; then fail "root's path has /usr/games after all"; fi
in_tree "cd / && /usr/games/vorlane --version"
player_su "su - -c 'dpkg -r vorlane'"
in_tree "[ ! -e /usr/games/vorlane ]" || fail "dpkg -r left the program behind"

say "everything as the README and docs/desktop.md say; the tree is $root"
