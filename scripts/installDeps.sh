#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and be tested. Does nothing when
# they are all present; runs apt-get update only when a package cannot be found.
set -euo pipefail

packages=(
  build-essential      # g++ 12 and make
  clang                # the second compiler; the sanitizer build uses it
  libclang-rt-14-dev   # libFuzzer, for the sanitizer build's fuzz tests
  clang-format         # the code-format check among the tests
  cmake                # the build
  pkg-config           # finds freeglut, SDL2_mixer and stb
  freeglut3-dev        # window, keyboard and the wire spheres
  libgl-dev            # OpenGL 1.x
  libx11-dev           # reading the keyboard state when the window loses focus
  libxtst-dev          # end-to-end tests press keys in the game window
  libsdl2-mixer-dev    # sound playback, and SDL2 for it and the gamepads
  libasound2-dev       # quietening ALSA's own complaint when there is no sound card
  libstb-dev           # image loading and PNG screenshots
  libgtest-dev         # unit tests
  libgmock-dev         # unit tests (GoogleTest's matchers)
  libbenchmark-dev     # benchmarks
  xvfb                 # a virtual display for the end-to-end tests
  xauth                # xvfb-run needs it
  libgl1-mesa-dri      # Mesa's software renderer, for Xvfb
  desktop-file-utils   # the install test validates the desktop entry
  appstream            # the install test validates the AppStream metainfo
  lintian              # the package test holds the .deb to lintian
  valgrind             # the memory test runs the program under memcheck
  gdb                  # the allocation-failure test counts the game's allocations
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
