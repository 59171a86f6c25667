// The portable generator against the glibc rand() it stands in for, on this desktop: the same
// numbers for every seed, as many as a long game draws, and after a new seed mid-stream.
#include "engine/platform/glibcRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifndef __GLIBC__
#error "these tests hold the generator to glibc's own rand()"
#endif

namespace {

using engine::platform::GlibcRandom;

// Draws `count` numbers from both, which must be the same.
void expectSameDraws(GlibcRandom& ours, int count) {
  for (int i = 0; i < count; ++i) {
    const int theirs = std::rand();
    const int mine = ours.next();
    ASSERT_EQ(mine, theirs) << "number " << i;
    ASSERT_LE(mine, RAND_MAX);
  }
}

TEST(GlibcRandom, DrawsGlibcsNumbersForEachSeed) {
  const unsigned seeds[] = {
      0, 1, 2, 12345, 0x7fffffffu, 0x80000000u, 0xffffffffu,
      // The game's start-up seed, the time, and the engine's for a recording, the time with
      // the microseconds of its clock mixed in, as they come out around now and from 2038 on.
      1767225600u, 1767225600u ^ 83910274u, 0x80000001u ^ 999999u, 4102444800u};
  for (unsigned seed : seeds) {
    SCOPED_TRACE(seed);
    std::srand(seed);
    GlibcRandom ours;
    ours.seed(seed);
    expectSameDraws(ours, 5000);
    if (HasFatalFailure()) return;
  }
  // Seeds all over the 32 bits, a few numbers each.
  for (unsigned i = 0; i < 4096; ++i) {
    const unsigned seed = i * 0x9e3779b9u;
    SCOPED_TRACE(seed);
    std::srand(seed);
    GlibcRandom ours;
    ours.seed(seed);
    expectSameDraws(ours, 40);
    if (HasFatalFailure()) return;
  }
}

// Unseeded, as srand(1) (glibc's rand before any srand); a new seed mid-stream starts that
// seed's numbers afresh, the same seed again included.
TEST(GlibcRandom, StartsAsSeedOneAndStartsAgainAtEachSeed) {
  GlibcRandom ours;
  std::srand(1);
  expectSameDraws(ours, 1000);
  for (unsigned seed : {77u, 0u, 77u, 0x80000000u}) {
    SCOPED_TRACE(seed);
    std::srand(seed);
    ours.seed(seed);
    expectSameDraws(ours, 333);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
