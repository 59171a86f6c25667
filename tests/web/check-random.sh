#!/usr/bin/env bash
# Checks that the browser build's rand() draws glibc's numbers: a program whose rand() and
# srand() calls sit in a library of their own, as the game's do, is linked with emcc against a
# static archive of engine/platform/rand/random.cpp and glibcRandom.cpp, as the platform's
# library is, and run in node; what it draws for a table of seeds, each a new seed mid-stream,
# must be what glibc's rand() draws for them here. Linked without the archive, on musl's own
# rand(), the draws must differ, or the check could not tell.
# Not run by ctest: it needs emscripten, which `make test` does not install.
set -euo pipefail

fail() {
  echo "check-random.sh: $*" >&2
  exit 1
}

repo=$(cd "$(dirname "$0")/../.." && pwd)
command -v emcc > /dev/null || fail "no emcc: run scripts/build-deps.sh web first"
command -v c++ > /dev/null || fail "no native C++ compiler"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/draws.cpp" << 'C++'
#include <cstdio>
#include <cstdlib>

void draw() {
  const unsigned seeds[] = {0u, 1u, 2u, 12345u, 0x7fffffffu, 0x80000000u, 0xffffffffu,
                            1767225600u, 1767225600u ^ 83910274u};
  for (unsigned seed : seeds) {
    std::srand(seed);
    std::printf("seed %u:", seed);
    for (int i = 0; i < 2000; ++i) std::printf(" %d", std::rand());
    std::printf("\n");
  }
}
C++
cat > "$work/main.cpp" << 'C++'
#include <cstdio>

#include "engine/platform.h"

void draw();

int main() {
#ifdef WITH_PLATFORM
  std::printf("generator %s\n", engine::platform::randomGenerator());
#else
  std::printf("generator glibc\n");
#endif
  draw();
  return 0;
}
C++

flags=(-std=c++17 -O1 -Wall -Wextra -Werror "-I$repo")
c++ "${flags[@]}" "$work/main.cpp" "$work/draws.cpp" -o "$work/native" || fail "the native build failed"
"$work/native" > "$work/glibc.txt"

emcc "${flags[@]}" -c "$work/draws.cpp" -o "$work/draws.o"
emar rcs "$work/libgame.a" "$work/draws.o"
emcc "${flags[@]}" -c "$repo/engine/platform/rand/random.cpp" -o "$work/random.o"
emcc "${flags[@]}" -c "$repo/engine/platform/glibcRandom.cpp" -o "$work/glibcRandom.o"
emar rcs "$work/libplatform.a" "$work/random.o" "$work/glibcRandom.o"
for with in platform musl; do
  defines=()
  archives=("$work/libgame.a")
  if [ "$with" = platform ]; then
    defines=(-DWITH_PLATFORM)
    archives+=("$work/libplatform.a")
  fi
  emcc "${flags[@]}" "${defines[@]}" "$work/main.cpp" "${archives[@]}" -o "$work/$with.js" ||
    fail "linking with $with failed"
  # This emscripten's loader fetches the .wasm whenever there is a fetch, which cannot read a
  # file in node.
  node --no-experimental-fetch "$work/$with.js" > "$work/$with.txt" || fail "the $with program failed in node"
done

cmp -s "$work/glibc.txt" "$work/musl.txt" &&
  fail "musl's own rand() drew glibc's numbers: the check cannot tell the two apart"
cmp -s "$work/glibc.txt" "$work/platform.txt" ||
  fail "the web platform's rand() drew other numbers than glibc's: $(diff "$work/glibc.txt" "$work/platform.txt" | head -c 300)"
echo "OK: the web platform's rand() drew glibc's numbers, 2000 for each of $(grep -c '^seed' "$work/glibc.txt") seeds"
