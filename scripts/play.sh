#!/bin/sh
# The first command on a fresh Debian 12 machine, which may not have make yet: installs what
# building and running the game takes (make among it), then builds the game and starts it,
# as `make play` does from then on. Plain sh, so nothing but the base system is needed.
set -eu
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
exec make play
