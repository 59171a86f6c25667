// The sound tests' resampler, which brings a browser's capture at its device's rate to the
// mixer's: sines that both rates hold come through at their level and phase, and what the
// lower rate cannot hold is gone rather than folded back as a tone that was never played.
#include "support/soundMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

std::vector<double> sine(double hz, double rate, double seconds) {
  std::vector<double> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = std::sin(2 * Pi * hz * static_cast<double>(i) / rate);
  return out;
}

struct Conversion {
  double from;
  double to;
  double hz;
  bool kept;
};

TEST(SoundMatch, ResamplingKeepsWhatBothRatesHoldAndDropsTheRest) {
  const Conversion conversions[] = {
      {44100, 48000, 1000, true}, {44100, 48000, 18000, true},  {48000, 44100, 15000, true},
      {44100, 22050, 5000, true}, {44100, 22050, 15000, false},
  };
  for (const Conversion& c : conversions) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.from)) + " Hz to " +
                 std::to_string(static_cast<int>(c.to)) + " Hz, a sine of " +
                 std::to_string(static_cast<int>(c.hz)) + " Hz");
    const std::vector<double> out = soundMatch::resampled(sine(c.hz, c.from, 1.0), c.from, c.to);
    EXPECT_NEAR(static_cast<double>(out.size()), c.to, 1.0);
    const std::vector<double> expected = sine(c.hz, c.to, 1.0);
    // Away from the ends, where the filter runs out of samples.
    double worst = 0;
    double peak = 0;
    for (size_t i = out.size() / 10; i < out.size() * 9 / 10; ++i) {
      worst = std::max(worst, std::fabs(out[i] - expected[i]));
      peak = std::max(peak, std::fabs(out[i]));
    }
    if (c.kept) {
      EXPECT_LT(worst, 2e-3);
    } else {
      EXPECT_LT(peak, 2e-3);
    }
  }
}

}  // namespace
