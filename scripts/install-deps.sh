#!/usr/bin/env bash
# Installs the Debian packages the game needs: `install-deps.sh play` what building and running
# the game takes, `install-deps.sh test` (the default) that and everything the tests, the
# sanitizer builds and the benchmarks take. Does nothing when they are all present; runs
# apt-get update only when there are no package lists or a package cannot be found. Not root,
# it installs through sudo, or says what to run as root where there is none.
set -euo pipefail

play_packages=(
  build-essential      # g++ 12 and make
  cmake                # the build
  pkg-config           # finds freeglut, SDL2_mixer and stb
  freeglut3-dev        # window, keyboard and the wire spheres
  libgl-dev            # OpenGL 1.x
  libx11-dev           # reading the keyboard state when the window loses focus
  libsdl2-mixer-dev    # sound playback, and SDL2 for it and the gamepads
  libasound2-dev       # quietening ALSA's own complaint when there is no sound card
  libstb-dev           # image loading and PNG screenshots
  libgl1-mesa-dri      # Mesa's drivers: OpenGL without a vendor's driver, and for Xvfb
  file                 # CPack's .deb finds the program's libraries with it
)

test_packages=(
  clang                # the second compiler; the sanitizer build uses it
  libclang-rt-14-dev   # libFuzzer, for the sanitizer build's fuzz tests
  clang-format         # the code-format check among the tests
  clang-tidy           # the static-analysis check among the tests
  shellcheck           # the shell-script check among the tests
  libxtst-dev          # end-to-end tests press keys in the game window
  libgtest-dev         # unit tests
  libgmock-dev         # unit tests (GoogleTest's matchers)
  libbenchmark-dev     # benchmarks
  xvfb                 # a virtual display for the end-to-end tests
  xauth                # xvfb-run needs it
  desktop-file-utils   # the install test validates the desktop entry
  appstream            # the install test validates the AppStream metainfo
  lintian              # the package test holds the .deb to lintian
  valgrind             # the memory test runs the program under memcheck
  gdb                  # the allocation-failure test counts the game's allocations
  imagemagick          # bench/real-program.sh compares replayed frames with the game's
  stress-ng            # bench/pacing.sh loads every core to measure frame pacing under load
  xdotool              # tests/replays/record-fixtures.sh plays the recorded games anew
  python3              # tests/web/browser.py drives the browser for the browser tests
  chromium             # the browser they run the page in, headless
)

case "${1:-test}" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [play|test]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    # A minimal Debian has no sudo: say what to run as root rather than fail on a missing command.
    as_root="bash $(cd "$(dirname "$0")" && pwd)/install-deps.sh ${1:-test}"
    echo "Installing needs root and there is no sudo: run  su -c '$as_root'  then this again." >&2
    exit 1
  fi
  sudo=(sudo)
fi
# dpkg wants root's own folders on the path (ldconfig, start-stop-daemon), which `su -c`
# does not always give it.
export PATH="/usr/local/sbin:/usr/sbin:/sbin:$PATH"
export DEBIAN_FRONTEND=noninteractive
# A machine fresh from its installer may have no package lists yet.
if ! compgen -G '/var/lib/apt/lists/*_Packages*' > /dev/null; then
  "${sudo[@]}" apt-get update
fi
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
