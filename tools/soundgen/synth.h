// The few building blocks the game's sounds are made of: oscillators, a filter, noise,
// envelopes and the level tools that give every sound the same loudness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int SampleRate = 44100;
constexpr double Pi = 3.14159265358979323846;

using Samples = std::vector<double>;  // mono, full scale at +-1

[[noreturn]] void fail(const std::string& message);

size_t framesOf(double seconds);
double noteHz(int midiNote);  // A4 = 69 = 440 Hz
double decibels(double amplitude);

// White noise from a fixed seed: xorshift32, so the hiss is the same on every build and
// every library.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double next();  // -1 to 1
  uint32_t nextBits();

 private:
  uint32_t state_;
};

// An oscillator's phase in cycles, advanced by a frequency that may change every sample.
class Phase {
 public:
  double advance(double hz);  // returns the phase before the step
  double now() const { return cycles_; }
  double step() const { return step_; }

 private:
  double cycles_ = 0;
  double step_ = 0;
};

double sine(double cycles);  // both in cycles, not radians
double cosine(double cycles);
double triangle(double cycles);
// A pulse wave with its steps smoothed over one sample (polyBLEP), so high shots stay clean
// instead of folding back into harsh aliases. dt is the phase step per sample; no DC.
double pulse(double cycles, double dt, double duty);

// Two-pole state-variable low pass; the cutoff may sweep from sample to sample.
class LowPass {
 public:
  explicit LowPass(double resonance = 0.7) : damping_(1.0 / resonance) {}
  double run(double input, double cutoffHz);

 private:
  double damping_;
  double state1_ = 0;
  double state2_ = 0;
};

// 0 to 1 over the first `seconds`, shaped as half a cosine so the start has no corner.
double rise(double t, double seconds);
// A struck note: a short rise, then an exponential decay with time constant `decay`.
double strike(double t, double attack, double decay);
// From `from` to `to` along an exponential curve as t goes 0 to `seconds`.
double sweep(double t, double seconds, double from, double to);

// Fades both ends to silence (half-cosine) so nothing pops when a sound starts or stops.
void fadeEdges(Samples& samples, double inSeconds, double outSeconds);

double peakOf(const Samples& samples);
// The RMS of the part that sounds: from the first to the last 10 ms within 20 dB of the
// loudest 10 ms. Fades and silent ends do not count, so a blip and a long phrase compare
// by how loud they are while they play.
double loudnessOf(const Samples& samples);
// Scales to the loudness `targetDb` (dBFS) and refuses a result that would peak above
// `ceilingDb`: the set stays even and nothing clips.
void levelTo(Samples& samples, double targetDb, double ceilingDb, const std::string& name);

}  // namespace soundgen
