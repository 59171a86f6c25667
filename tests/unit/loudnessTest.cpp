// The tests' loudness meter against signals whose readings follow from the definitions: the
// published K-weighting at 48 kHz, sines of known level, the gates at work on a programme
// with quiet parts, and a peak that falls between the samples.
#include "support/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using loudness::Channel;

constexpr double Rate = 44100;
constexpr double Pi = 3.14159265358979323846;

// A sine of `dbfs` (its peak, so that full scale is 0 dBFS), `seconds` long.
Channel sine(double hz, double dbfs, double seconds, double phase = 0, double rate = Rate) {
  Channel out(static_cast<size_t>(std::lround(seconds * rate)));
  const double amplitude = std::pow(10.0, dbfs / 20.0);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = amplitude * std::sin(2 * Pi * hz * static_cast<double>(i) / rate + phase);
  }
  return out;
}

// Sines of the given levels, each for its time, one after the other.
Channel sequence(std::initializer_list<std::pair<double, double>> levelsAndSeconds) {
  Channel out;
  for (const auto& [dbfs, seconds] : levelsAndSeconds) {
    const Channel part = sine(997, dbfs, seconds);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

TEST(LoudnessMeter, KWeightingAt48kHzIsThePublishedFilter) {
  const auto sections = loudness::kWeighting(48000);
  const loudness::Biquad published[] = {
      {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585},
      {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621},
  };
  for (size_t s = 0; s < sections.size(); ++s) {
    EXPECT_NEAR(sections[s].b0, published[s].b0, 1e-9) << "section " << s;
    EXPECT_NEAR(sections[s].b1, published[s].b1, 1e-9) << "section " << s;
    EXPECT_NEAR(sections[s].b2, published[s].b2, 1e-9) << "section " << s;
    EXPECT_NEAR(sections[s].a1, published[s].a1, 1e-9) << "section " << s;
    EXPECT_NEAR(sections[s].a2, published[s].a2, 1e-9) << "section " << s;
  }
}

struct Reading {
  const char* what;
  std::vector<Channel> channels;
  double lufs;
  double rate = Rate;
};

TEST(LoudnessMeter, ReadsKnownProgrammes) {
  const Channel quiet = sine(997, -20, 20);
  const Reading readings[] = {
      // A full-scale sine in one channel reads -3.01 LUFS, so one 20 dB down reads -23.01.
      {"a -20 dBFS sine in one channel", {quiet}, -23.01},
      {"the same in both channels of a pair: 3 dB more", {quiet, quiet}, -20.0},
      {"a -30 dBFS sine at 48 kHz", {sine(997, -30, 20, 0, 48000)}, -33.01, 48000},
      // The relative gate leaves out the parts 13 LU under the rest; without it, -24.2.
      {"quiet parts around a loud one", {sequence({{-33, 10}, {-20, 60}, {-33, 10}})}, -23.01},
      // Nothing is 10 LU under the whole, so everything counts.
      {"a loud part between quieter ones", {sequence({{-23, 20}, {-17, 20.1}, {-23, 20}})}, -23.0},
      // Under the absolute gate, near silence counts for nothing, however long.
      {"a sine at -80 dBFS", {sine(997, -80, 20)}, loudness::Silent},
      {"a loud sine after a long near-silence", {sequence({{-90, 60}, {-20, 30}})}, -23.01},
  };
  for (const Reading& reading : readings) {
    EXPECT_NEAR(loudness::integratedLufs(reading.channels, reading.rate), reading.lufs, 0.05)
        << reading.what;
  }
}

TEST(LoudnessMeter, FindsThePeakBetweenTheSamples) {
  // A sine at a quarter of the rate, 45 degrees off the samples: every sample is 3 dB under
  // its crests, which fall half-way between two samples.
  const Channel between = sine(Rate / 4, -6, 1, Pi / 4);
  EXPECT_NEAR(loudness::samplePeakDb({between}), -9.01, 0.02);
  EXPECT_NEAR(loudness::truePeakDb({between}), -6.0, 0.1);
  // On a low sine the samples all but touch the crests: the two peaks agree.
  const Channel low = sine(997, -1, 1, Pi / 4);
  EXPECT_NEAR(loudness::truePeakDb({low}), -1.0, 0.02);
  EXPECT_NEAR(loudness::samplePeakDb({low}), -1.0, 0.02);
  // The louder channel sets the peak.
  EXPECT_NEAR(loudness::truePeakDb({low, between}), -1.0, 0.02);
}

}  // namespace
