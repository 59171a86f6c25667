/*
 * Oscillators here work on phase counted in cycles: Phase hands out a position, and sine, triangle
 * or pulse turns it into a sample. Envelopes are plain functions of time in seconds, so they hold
 * no state, while Noise, Phase and LowPass carry theirs from one sample to the next and must be
 * called once per sample, in order. Finished buffers then go through fadeEdges and levelTo, which
 * measures with loudnessOf and peakOf and ends the program through fail when a level cannot be
 * met.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace soundgen {

void fail(const std::string& message) {
  std::fprintf(stderr, "soundgen: %s\n", message.c_str());
  std::exit(1);
}

size_t framesOf(double seconds) { return static_cast<size_t>(std::lround(seconds * SampleRate)); }

double noteHz(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

double decibels(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-12)); }

uint32_t Noise::nextBits() {
  // A state of zero would stay zero through all three shifts, so the seed must not be zero.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

// The top 24 bits are scaled by 2/2^24, which gives -1 up to just below 1.
double Noise::next() { return (nextBits() >> 8) * (2.0 / 16777216.0) - 1.0; }

double Phase::advance(double hz) {
  double before = cycles_;
  step_ = hz / SampleRate;
  cycles_ += step_;
  // Wrapping by floor keeps the phase in one cycle for negative steps too, and stops precision
  // fading over long sounds.
  cycles_ -= std::floor(cycles_);
  return before;
}

namespace {

constexpr size_t SineTableSize = 4096;

std::vector<double> sineTable() {
  // One extra entry closes the cycle, so sine can read index + 1 from the last cell.
  std::vector<double> table(SineTableSize + 1);
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = std::sin(2.0 * Pi * static_cast<double>(i) / SineTableSize);
  }
  return table;
}

const std::vector<double> SineValues = sineTable();

}  // namespace

// A one-cycle table read with interpolation: within about -130 dB of the true sine, far
// below 16-bit steps, and quick enough for the hundreds of partials in the music.
double sine(double cycles) {
  double position = (cycles - std::floor(cycles)) * SineTableSize;
  // A tiny negative phase can round to a full cycle and give position 4096; the cap makes that
  // cell 4095 with fraction 1.
  size_t index = std::min(static_cast<size_t>(position), SineTableSize - 1);
  double fraction = position - static_cast<double>(index);
  return SineValues[index] + fraction * (SineValues[index + 1] - SineValues[index]);
}

double cosine(double cycles) { return sine(cycles + 0.25); }

double triangle(double cycles) {
  double c = cycles - std::floor(cycles);
  return c < 0.5 ? 4.0 * c - 1.0 : 3.0 - 4.0 * c;
}

namespace {

// The correction that turns a hard step at phase 0 into a smooth one, t in cycles.
double blep(double t, double dt) {
  // The two branches cover one step after and one step before the edge, running from -1 to 0 and
  // from 0 to 1.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

double pulse(double cycles, double dt, double duty) {
  double c = cycles - std::floor(cycles);
  double value = c < duty ? 1.0 : -1.0;
  value += blep(c, dt);
  double fall = c - duty;
  // Shifting by duty and wrapping puts the falling edge at phase 0, where blep expects it; the
  // sign flips because this step goes down.
  value -= blep(fall - std::floor(fall), dt);
  // The raw mean is 2 * duty - 1: a duty of 0.25 averages -0.5, so the levels become 1.5 and -0.5.
  return value - (2.0 * duty - 1.0);
}

double LowPass::run(double input, double cutoffHz) {
  // The cap at 0.45 of the sample rate, 19845 Hz, keeps tan away from its pole at half the rate.
  double g = std::tan(Pi * std::min(cutoffHz, 0.45 * SampleRate) / SampleRate);
  double a1 = 1.0 / (1.0 + g * (g + damping_));
  double a2 = g * a1;
  double a3 = g * a2;
  double v3 = input - state2_;
  double v1 = a1 * state1_ + a2 * v3;
  double v2 = state2_ + a2 * state1_ + a3 * v3;
  state1_ = 2.0 * v1 - state1_;
  state2_ = 2.0 * v2 - state2_;
  return v2;
}

double rise(double t, double seconds) {
  if (t <= 0) return 0.0;
  if (t >= seconds) return 1.0;
  return 0.5 - 0.5 * cosine(0.5 * t / seconds);
}

double strike(double t, double attack, double decay) {
  if (t <= 0) return 0.0;
  // The decay clock is held at zero during the attack, so the exponential starts from the full
  // level.
  return rise(t, attack) * std::exp(-std::max(0.0, t - attack) / decay);
}

double sweep(double t, double seconds, double from, double to) {
  double x = std::clamp(t / seconds, 0.0, 1.0);
  // Equal times give equal ratios: 800 to 200 passes 400 halfway. Both ends must be nonzero and of
  // one sign.
  return from * std::pow(to / from, x);
}

void fadeEdges(Samples& samples, double inSeconds, double outSeconds) {
  const size_t count = samples.size();
  for (size_t i = 0; i < count; ++i) {
    // Measured at the sample's own time from each end, so the first and last are exactly 0.
    double fromStart = static_cast<double>(i) / SampleRate;
    double fromEnd = static_cast<double>(count - 1 - i) / SampleRate;
    samples[i] *= rise(fromStart, inSeconds) * rise(fromEnd, outSeconds);
  }
}

double peakOf(const Samples& samples) {
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

double loudnessOf(const Samples& samples) {
  const size_t block = framesOf(0.01);
  std::vector<double> energy;  // per 10 ms block
  // A tail shorter than a block is left out, and a sound shorter than one block measures 0.
  for (size_t at = 0; at + block <= samples.size(); at += block) {
    double sum = 0;
    for (size_t i = at; i < at + block; ++i) sum += samples[i] * samples[i];
    energy.push_back(sum);
  }
  if (energy.empty()) return 0.0;
  // Within 20 dB of the loudest block is "sounding": 1/100 of its energy.
  double loudest = *std::max_element(energy.begin(), energy.end());
  // Both scans stop at the loudest block at the latest, so they need no bounds check. Quiet blocks
  // between the two ends still count.
  size_t first = 0;
  size_t last = energy.size() - 1;
  while (energy[first] < loudest / 100) ++first;
  while (energy[last] < loudest / 100) --last;
  double sum = 0;
  for (size_t b = first; b <= last; ++b) sum += energy[b];
  return std::sqrt(sum / static_cast<double>((last - first + 1) * block));
}

void levelTo(Samples& samples, double targetDb, double ceilingDb, const std::string& name) {
  double loudness = loudnessOf(samples);
  if (loudness <= 0) fail(name + " is silent");
  // A target of -20 dB is 0.1, so a measured loudness of 0.05 gives a gain of 2.
  double gain = std::pow(10.0, targetDb / 20.0) / loudness;
  for (double& s : samples) s *= gain;
  double peakDb = decibels(peakOf(samples));
  if (peakDb > ceilingDb) {
    fail(name + " would peak at " + std::to_string(peakDb) + " dBFS, above " +
         std::to_string(ceilingDb));
  }
}

}  // namespace soundgen
