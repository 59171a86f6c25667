// "Solarium Suspende", the music under the whole game: slow pad chords in D minor over a
// drone, a bell arpeggio with an echo, all drifting with slow swells. It loops forever, so it
// is built to have no end: every pad partial and every swell makes a whole number of cycles
// per loop, and the arpeggio is laid on a ring the length of the loop, so what would run past
// the end comes in again at the start.
#include <array>
#include <cmath>
#include <vector>

#include "sounds.h"

namespace soundgen {
namespace {

constexpr int LoopSeconds = 32;
constexpr long LoopFrames = static_cast<long>(LoopSeconds) * SampleRate;
constexpr int ChordCount = 4;
constexpr double ChordSeconds = static_cast<double>(LoopSeconds) / ChordCount;
constexpr double CrossfadeSeconds = 3.0;

// Dm9, B flat maj9, F maj9, Am11: each voiced low and open, the last leading home to the first.
constexpr std::array<std::array<int, 5>, ChordCount> PadChords = {{
    {50, 57, 65, 72, 76},
    {46, 53, 62, 69, 72},
    {53, 60, 67, 69, 76},
    {45, 52, 60, 62, 67},
}};
constexpr std::array<std::array<int, 5>, ChordCount> BellChords = {{
    {74, 77, 81, 84, 88},
    {70, 74, 77, 81, 86},
    {72, 77, 79, 81, 84},
    {69, 72, 76, 79, 81},
}};

// A partial that fits the loop: a whole number of cycles per loop, its phase counted exactly
// in frames, so it is back at phase zero on the loop's first sample. It steps every frame,
// heard or not, so it never drifts off the loop.
class LoopPartial {
 public:
  LoopPartial(double hz, double level)
      : step_(std::lround(hz * LoopSeconds) % LoopFrames), level_(level) {}
  double next() {
    double value = level_ * sine(static_cast<double>(at_) / LoopFrames);
    skip();
    return value;
  }
  void skip() {
    at_ += step_;
    if (at_ >= LoopFrames) at_ -= LoopFrames;
  }

 private:
  long step_;
  long at_ = 0;
  double level_;
};

// A slow swell from 0 to 1 and back, `times` a loop, starting at `offset` (in loops).
double swell(long frame, int times, double offset) {
  double x = static_cast<double>(frame) / LoopFrames * times + offset;
  return 0.5 - 0.5 * cosine(x);
}

// How much of chord `c` sounds at `seconds`: equal-power crossfades across each change,
// wrapping round the loop so the last chord fades into the first.
double chordWeight(size_t c, double seconds) {
  double u =
      std::fmod(seconds - static_cast<double>(c) * ChordSeconds + 2.0 * LoopSeconds, LoopSeconds);
  if (u > LoopSeconds - CrossfadeSeconds) u -= LoopSeconds;
  double half = CrossfadeSeconds / 2.0;
  if (u < -half || u > ChordSeconds + half) return 0.0;
  if (u < half) return std::sin(0.5 * Pi * (u + half) / CrossfadeSeconds);
  if (u > ChordSeconds - half)
    return std::cos(0.5 * Pi * (u - ChordSeconds + half) / CrossfadeSeconds);
  return 1.0;
}

// One pad note: three slightly detuned copies that beat slowly, and two overtones that come
// and go with the brightness swell.
struct PadNote {
  std::vector<LoopPartial> body;
  std::vector<LoopPartial> overtones;

  double next(double bright, bool heard) {
    double sum = 0;
    for (LoopPartial& p : body) sum += heard ? p.next() : (p.skip(), 0.0);
    for (LoopPartial& p : overtones) sum += heard ? bright * p.next() : (p.skip(), 0.0);
    return sum;
  }
};

PadNote padNote(int midi) {
  double hz = noteHz(midi);
  double level = 1.0 / (1.0 + (midi - 45) / 24.0);  // high notes softer, so the pad stays dark
  return {{{hz, 0.5 * level}, {hz * 1.003, 0.25 * level}, {hz * 0.997, 0.25 * level}},
          {{2.0 * hz, 0.18 * level}, {3.0 * hz, 0.07 * level}}};
}

void addPads(Samples& out) {
  std::vector<std::vector<PadNote>> chords(ChordCount);
  for (size_t c = 0; c < chords.size(); ++c) {
    for (int midi : PadChords[c]) chords[c].push_back(padNote(midi));
  }
  for (long i = 0; i < LoopFrames; ++i) {
    double seconds = static_cast<double>(i) / SampleRate;
    double bright = swell(i, 2, 0.0);
    double tremolo = 0.88 + 0.12 * swell(i, 5, 0.25);
    double sum = 0;
    for (size_t c = 0; c < chords.size(); ++c) {
      double weight = chordWeight(c, seconds);
      for (PadNote& note : chords[c]) sum += weight * note.next(bright, weight > 0.0);
    }
    out[static_cast<size_t>(i)] += tremolo * sum;
  }
}

void addDrone(Samples& out) {
  LoopPartial root(noteHz(38), 0.55);
  LoopPartial octave(noteHz(50), 0.15);
  LoopPartial fifth(noteHz(45), 0.22);
  for (long i = 0; i < LoopFrames; ++i) {
    double breath = 0.75 + 0.25 * swell(i, 1, 0.5);
    out[static_cast<size_t>(i)] += breath * (root.next() + octave.next() + fifth.next());
  }
}

// One bell of the arpeggio with two fainter echoes, laid on the loop's ring.
void addBell(Samples& out, int midi, double start, double level) {
  constexpr double RingSeconds = 1.6;
  constexpr double EchoSeconds = 0.75;
  constexpr std::array<double, 3> Echoes = {1.0, 0.4, 0.16};
  double hz = noteHz(midi);
  size_t frames = framesOf(RingSeconds);
  for (size_t e = 0; e < Echoes.size(); ++e) {
    size_t first = framesOf(start + EchoSeconds * static_cast<double>(e));
    Phase phase;
    for (size_t i = 0; i < frames; ++i) {
      double t = static_cast<double>(i) / SampleRate;
      double c = phase.advance(hz);
      double tone = sine(c) + 0.25 * sine(2.0 * c) + 0.08 * sine(3.0 * c);
      double fade = 1.0 - rise(t - (RingSeconds - 0.3), 0.3);
      size_t at = (first + i) % out.size();
      out[at] += level * Echoes[e] * strike(t, 0.01, 0.45) * fade * tone;
    }
  }
}

// Half-second steps up and down the chord. The first chord is sparse, the middle two drop a
// step now and then, and the last seconds are left to the pads so the loop can breathe.
void addArpeggio(Samples& out) {
  constexpr int StepsPerChord = 16;
  constexpr double StepSeconds = ChordSeconds / StepsPerChord;
  constexpr std::array<int, 8> Walk = {0, 1, 2, 3, 4, 3, 2, 1};
  Noise chance(0xa5a5f00du);
  for (int step = 0; step < ChordCount * StepsPerChord; ++step) {
    int c = step / StepsPerChord;
    int within = step % StepsPerChord;
    double start = step * StepSeconds;
    bool rest = (c == 0 && within % 2 == 1) || start > LoopSeconds - 3.5;
    if ((c == 1 || c == 2) && chance.next() > 0.6) rest = true;
    if (rest) continue;
    int tone = Walk[static_cast<size_t>(within % 8)];
    int midi = BellChords[static_cast<size_t>(c)][static_cast<size_t>(tone)] +
               (c == 3 && within >= 8 ? 12 : 0);
    addBell(out, midi, start, within % 4 == 0 ? 0.75 : 0.55);
  }
}

}  // namespace

Samples musicLoop() {
  Samples out(static_cast<size_t>(LoopFrames), 0.0);
  addPads(out);
  addDrone(out);
  addArpeggio(out);
  return out;
}

}  // namespace soundgen
