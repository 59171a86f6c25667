// The program's own rand() and srand(), glibc's generator (glibcRandom.h), for the platforms
// whose C library draws other numbers for the same seed: emscripten's musl in the browser, and
// msvcrt on Windows, whose generator has 15 bits. A replay recorded on the desktop would play
// another game there. The game's std::rand and std::srand reach these, and randomGenerator()
// names the generator for the replays.
//
// How they take the C library's place: the C library is linked last (musl as a static archive,
// msvcrt through an import library whose rand is a stub), and a linker takes a library's member
// only for a symbol still undefined when it gets there. This object is linked for
// randomGenerator(), which the core's start-up calls, or given as an object; either way rand and
// srand are defined before the C library is searched, and its own are never taken. (MinGW's
// <stdlib.h> declares them without dllimport, so the game's calls name the symbols themselves.)
#include "engine/platform.h"
#include "engine/platform/glibcRandom.h"

namespace {

engine::platform::GlibcRandom& generator() {
  static engine::platform::GlibcRandom generator;
  return generator;
}

}  // namespace

extern "C" int rand(void) { return generator().next(); }
extern "C" void srand(unsigned seed) { generator().seed(seed); }

namespace engine::platform {

const char* randomGenerator() { return GlibcRandom::Name; }

}  // namespace engine::platform
