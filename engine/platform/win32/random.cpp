// The Windows C library (msvcrt) draws other numbers from rand() than glibc does for the same
// seed, from a generator of 15 bits, so a replay recorded on the desktop would play another game
// here. This file is the program's rand() and srand(), glibc's generator (glibcRandom.h), which
// the game's std::rand and std::srand reach, and names it for the replays.
//
// How they take msvcrt's place: the program links the C library last, through an import
// library whose rand is a stub that the linker takes only for a symbol still undefined when it
// gets there. This object is linked for randomGenerator(), which the core's start-up calls, so
// rand and srand are defined before, and msvcrt's are never taken (MinGW's <stdlib.h> declares
// them without dllimport, so the game's calls name the symbols themselves).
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
