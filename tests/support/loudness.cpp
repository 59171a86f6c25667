#include "support/loudness.h"

#include <algorithm>
#include <cmath>

namespace loudness {
namespace {

constexpr double Pi = 3.14159265358979323846;
// The offset of every block's loudness: a 997 Hz sine at full scale in one channel reads
// -3.01 LUFS, as its mean square, 1/2, reads -3.01 dB, once the K-weighting's gain there is
// taken off.
constexpr double BlockOffset = -0.691;
constexpr double BlockSeconds = 0.4;
constexpr double StepSeconds = 0.1;  // blocks overlap by three quarters
constexpr double AbsoluteGate = -70.0;
constexpr double RelativeGate = -10.0;

// Four points to every sample: the sample and three between it and the next, each from a
// windowed sinc of 12 taps. Short, and flat within a few hundredths of a decibel up to a
// quarter of the sample rate, which is as far as a true-peak meter needs to be right.
constexpr int Oversampling = 4;
constexpr int TapsPerPhase = 12;

Channel filtered(const Channel& in, const Biquad& f) {
  Channel out(in.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const double y = f.b0 * in[i] + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
    x2 = x1;
    x1 = in[i];
    y2 = y1;
    y1 = y;
    out[i] = y;
  }
  return out;
}

double blockLoudness(double meanSquares) {
  return meanSquares > 0 ? BlockOffset + 10.0 * std::log10(meanSquares) : Silent;
}

// The mean square of each 400 ms block, summed over the channels after K-weighting.
std::vector<double> blockEnergies(const std::vector<Channel>& channels, double rate) {
  const size_t block = static_cast<size_t>(std::lround(BlockSeconds * rate));
  const size_t step = static_cast<size_t>(std::lround(StepSeconds * rate));
  std::vector<double> energies;
  for (const Channel& channel : channels) {
    Channel weighted = channel;
    for (const Biquad& section : kWeighting(rate)) weighted = filtered(weighted, section);
    std::vector<double> running(weighted.size() + 1, 0.0);
    for (size_t i = 0; i < weighted.size(); ++i) {
      running[i + 1] = running[i] + weighted[i] * weighted[i];
    }
    size_t b = 0;
    for (size_t at = 0; at + block <= weighted.size(); at += step, ++b) {
      if (energies.size() <= b) energies.push_back(0.0);
      energies[b] += (running[at + block] - running[at]) / static_cast<double>(block);
    }
  }
  return energies;
}

// The loudness of the blocks louder than `gate`, or Silent when none is.
double gatedLoudness(const std::vector<double>& energies, double gate) {
  double sum = 0;
  size_t count = 0;
  for (double e : energies) {
    if (blockLoudness(e) > gate) {
      sum += e;
      ++count;
    }
  }
  return count > 0 ? blockLoudness(sum / static_cast<double>(count)) : Silent;
}

constexpr size_t Taps = TapsPerPhase;
constexpr long TapsBefore = TapsPerPhase / 2 - 1;  // the taps on samples before the point
using Phase = std::array<double, Taps>;

// The taps of each point between samples, for the samples from 5 before to 6 after; each
// phase sums to 1 so that a steady level reads the same between the samples as on them.
std::array<Phase, Oversampling - 1> interpolationPhases() {
  std::array<Phase, Oversampling - 1> phases{};
  constexpr double HalfSpan = TapsPerPhase / 2.0;
  for (size_t p = 0; p < phases.size(); ++p) {
    const double fraction = static_cast<double>(p + 1) / Oversampling;
    double sum = 0;
    for (size_t k = 0; k < Taps; ++k) {
      const double t = static_cast<double>(static_cast<long>(k) - TapsBefore) - fraction;
      const double sinc = std::sin(Pi * t) / (Pi * t);
      const double hann = 0.5 + 0.5 * std::cos(Pi * t / HalfSpan);
      phases[p][k] = sinc * hann;
      sum += phases[p][k];
    }
    for (double& tap : phases[p]) tap /= sum;
  }
  return phases;
}

double channelTruePeak(const Channel& samples) {
  static const auto phases = interpolationPhases();
  const long n = static_cast<long>(samples.size());
  auto at = [&](long i) { return i >= 0 && i < n ? samples[static_cast<size_t>(i)] : 0.0; };
  double peak = 0;
  // From a little before the first sample to a little after the last, as the filter rings.
  for (long i = -TapsPerPhase; i < n + TapsPerPhase; ++i) {
    peak = std::max(peak, std::fabs(at(i)));
    for (const Phase& phase : phases) {
      double value = 0;
      for (size_t k = 0; k < Taps; ++k)
        value += phase[k] * at(i + static_cast<long>(k) - TapsBefore);
      peak = std::max(peak, std::fabs(value));
    }
  }
  return peak;
}

double decibels(double magnitude) { return magnitude > 0 ? 20.0 * std::log10(magnitude) : Silent; }

}  // namespace

std::array<Biquad, 2> kWeighting(double rate) {
  // The shelf: +4 dB above about 1.7 kHz.
  const double shelfHz = 1681.974450955533;
  const double shelfGainDb = 3.999843853973347;
  const double shelfQ = 0.7071752369554196;
  const double k = std::tan(Pi * shelfHz / rate);
  const double vh = std::pow(10.0, shelfGainDb / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / shelfQ + k * k;
  const Biquad shelf = {(vh + vb * k / shelfQ + k * k) / a0, 2.0 * (k * k - vh) / a0,
                        (vh - vb * k / shelfQ + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                        (1.0 - k / shelfQ + k * k) / a0};
  // The high pass, at about 38 Hz; its gain is left at 1 in the pass band.
  const double passHz = 38.13547087602444;
  const double passQ = 0.5003270373238773;
  const double kp = std::tan(Pi * passHz / rate);
  const double ap = 1.0 + kp / passQ + kp * kp;
  const Biquad pass = {1.0, -2.0, 1.0, 2.0 * (kp * kp - 1.0) / ap,
                       (1.0 - kp / passQ + kp * kp) / ap};
  return {shelf, pass};
}

double integratedLufs(const std::vector<Channel>& channels, double rate) {
  const std::vector<double> energies = blockEnergies(channels, rate);
  const double ungated = gatedLoudness(energies, AbsoluteGate);
  if (ungated == Silent) return Silent;
  return gatedLoudness(energies, std::max(AbsoluteGate, ungated + RelativeGate));
}

double truePeakDb(const std::vector<Channel>& channels) {
  double peak = 0;
  for (const Channel& channel : channels) peak = std::max(peak, channelTruePeak(channel));
  return decibels(peak);
}

double samplePeakDb(const std::vector<Channel>& channels) {
  double peak = 0;
  for (const Channel& channel : channels) {
    for (double s : channel) peak = std::max(peak, std::fabs(s));
  }
  return decibels(peak);
}

}  // namespace loudness
