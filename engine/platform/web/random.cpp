// The browser's C library, emscripten's musl, draws other numbers from rand() than glibc does
// for the same seed, so a replay recorded on the desktop would play another game here. This
// file is the program's rand() and srand(), glibc's generator (glibcRandom.h), which the game's
// std::rand and std::srand reach, and names it for the replays.
//
// How they take musl's place: the C library is a static archive, linked last, and a linker
// takes an archive's member only for a symbol still undefined when it gets there. This object
// is linked for randomGenerator(), which the core's start-up calls, or given as an object;
// either way rand and srand are defined before the C library is searched, and musl's rand.o,
// which holds those two alone, is never taken.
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
