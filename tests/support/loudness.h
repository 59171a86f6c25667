// A loudness meter of our own, for judging the game's mix as a listener's meter would: the
// integrated loudness of programme material (K-weighted, gated, in LUFS) and its true peak
// (the peak between the samples too, found by oversampling four times). Samples are at full
// scale at +-1; each channel is one vector, all of the same length.
#pragma once

#include <array>
#include <vector>

namespace loudness {

using Channel = std::vector<double>;

// One second-order section: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Biquad {
  double b0, b1, b2, a1, a2;
};

// The K-weighting pre-filter at a sample rate: a high shelf for the head's effect, then the
// high pass that drops what the ear barely hears. Designed from the analogue curve, so it
// fits any rate; at 48 kHz it is the published pair of sections.
std::array<Biquad, 2> kWeighting(double rate);

// What every gated meter reads when nothing passes the absolute gate.
constexpr double Silent = -1e9;

// Integrated loudness in LUFS: each channel K-weighted and weighted 1 (front channels; the
// game's sound has no surrounds), 400 ms blocks every 100 ms, those under -70 LUFS left out,
// then those 10 LU under the loudness of the rest. Silent when no block passes.
double integratedLufs(const std::vector<Channel>& channels, double rate);

// True peak in dBTP: the largest magnitude of each channel oversampled four times by a short
// interpolating filter, the samples themselves included.
double truePeakDb(const std::vector<Channel>& channels);

// The largest sample's magnitude in dBFS, for comparing with the true peak.
double samplePeakDb(const std::vector<Channel>& channels);

}  // namespace loudness
