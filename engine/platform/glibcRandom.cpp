// glibc's rand() as portable code (the generator is described in glibcRandom.h).
#include "engine/platform/glibcRandom.h"

namespace engine::platform {

namespace {

// 16807 * word mod 2^31 - 1 without overflowing 31 bits, as Schrage splits it: 2^31 - 1 is
// 16807 * 127773 + 2836. glibc takes the seed as a signed number, so the first word is
// negative for a seed from 2^31 up; the division then rounds towards zero, and the result,
// negative or not, is brought into range by one addition of 2^31 - 1, as glibc does. (That is
// not the mathematical remainder of a negative number, but it is what glibc draws.)
long long scramble(long long word) {
  const long long high = word / 127773;
  const long long low = word % 127773;
  const long long next = 16807 * low - 2836 * high;
  return next < 0 ? next + 2147483647 : next;
}

// The words that are thrown away after seeding: ten for each word of the state.
constexpr int Discarded = 310;

}  // namespace

void GlibcRandom::seed(unsigned seed) {
  if (seed == 0) seed = 1;
  words_[0] = seed;
  long long word = seed > 0x7fffffffu ? static_cast<long long>(seed) - 0x100000000LL : seed;
  for (int i = 1; i < Degree; ++i) {
    word = scramble(word);
    words_[i] = static_cast<unsigned>(word);
  }
  // r[31] to r[33] are r[0] to r[2], which are where they would go (j mod 31): the first sum
  // is r[34], at 34 mod 31.
  at_ = 34 % Degree;
  for (int i = 0; i < Discarded; ++i) next();
}

int GlibcRandom::next() {
  // r[i] = r[i - 3] + r[i - 31], wrapping at 2^32: r[i - 31] is in r[i]'s place.
  unsigned& word = words_[at_];
  word += words_[(at_ + Degree - 3) % Degree];
  at_ = (at_ + 1) % Degree;
  return static_cast<int>(word >> 1);
}

}  // namespace engine::platform
