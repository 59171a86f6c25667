// The generator glibc's rand() draws from, as portable code, so that a platform whose C library
// draws other numbers can give the game glibc's: the game takes its random numbers from rand(),
// a replay records only the seed, and the same seed must draw the same numbers everywhere.
//
// It is glibc's default random() state, an additive feedback generator of 31 words:
//   r[0] = the seed (0 taken as 1), as a signed 32-bit number
//   r[i] = 16807 * r[i - 1] mod 2^31 - 1, for i from 1 to 30, in Schrage's steps (below)
//   r[i] = r[i - 31], for i from 31 to 33
//   r[i] = r[i - 3] + r[i - 31] mod 2^32, from i = 34 on
// and the k-th number drawn after seeding (from 0) is r[k + 344] >> 1: the first 310 sums are
// thrown away. RAND_MAX is 2^31 - 1, on glibc as on musl.
#pragma once

namespace engine::platform {

class GlibcRandom {
 public:
  static constexpr int Max = 2147483647;
  // What a replay calls it (platform::randomGenerator()).
  static constexpr const char* Name = "glibc";

  // Unseeded it draws what glibc's rand() draws before any srand(): srand(1)'s numbers.
  GlibcRandom() { seed(1); }

  // srand(seed).
  void seed(unsigned seed);
  // rand(): from 0 to Max. One thread at a time.
  int next();

 private:
  static constexpr int Degree = 31;

  // The last 31 words, r[j] at j mod 31.
  unsigned words_[Degree] = {};
  int at_ = 0;  // i mod 31 for the next r[i]: where r[i - 31] is and r[i] goes
};

static_assert(sizeof(unsigned) == 4, "the generator's words are 32 bits");

}  // namespace engine::platform
