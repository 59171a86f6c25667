// The desktop's random numbers are glibc's own rand(), which replays are recorded with; a C
// library other than glibc would draw other numbers for the same seed, so the build refuses
// one (such a platform takes rand/random.cpp's rand instead).
#include <cstdlib>

#include "engine/platform.h"
#include "engine/platform/glibcRandom.h"

#ifndef __GLIBC__
#error "the Linux platform draws glibc's rand(); on another C library, link rand/random.cpp's"
#endif
static_assert(RAND_MAX == engine::platform::GlibcRandom::Max, "glibc's RAND_MAX is 2^31 - 1");

namespace engine::platform {

const char* randomGenerator() { return GlibcRandom::Name; }

}  // namespace engine::platform
