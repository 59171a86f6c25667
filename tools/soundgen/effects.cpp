// The six effects. Each is short enough for its moment: the shot is over before the next one
// can come, the jingles end before play gets going.
#include <algorithm>
#include <cmath>
#include <vector>

#include "sounds.h"

namespace soundgen {
namespace {

double timeOf(size_t frame) { return static_cast<double>(frame) / SampleRate; }

// One note of a phrase: it sounds from `start`, dies away with time constant `decay`, and is
// let go at `stop` (a short release, so a phrase stays legato without smearing).
struct Note {
  int midi;
  double start;
  double stop;
  double decay;
};

constexpr double NoteAttack = 0.006;
constexpr double NoteRelease = 0.08;
constexpr double RingOn = 99.0;  // a stop that never comes: the note rings out

// Adds the notes played by `voice(cycles, dt)`; the vibrato creeps in once a note is held.
template <class Voice>
void playNotes(Samples& out, const std::vector<Note>& notes, double vibratoDepth, Voice voice) {
  for (const Note& note : notes) {
    Phase tone;
    Phase wobble;
    double hz = noteHz(note.midi);
    size_t first = framesOf(note.start);
    size_t last = std::min(out.size(), framesOf(note.stop + NoteRelease));
    for (size_t i = first; i < last; ++i) {
      double t = timeOf(i) - note.start;
      double vibrato = 1.0 + vibratoDepth * rise(t - 0.25, 0.3) * sine(wobble.advance(5.5));
      double level =
          strike(t, NoteAttack, note.decay) * (1.0 - rise(t + note.start - note.stop, NoteRelease));
      double cycles = tone.advance(hz * vibrato);
      out[i] += level * voice(cycles, tone.step());
    }
  }
}

void smooth(Samples& samples, double cutoffHz) {
  LowPass filter(0.7);
  for (double& s : samples) s = filter.run(s, cutoffHz);
}

}  // namespace

// A bright pulse blip diving an octave and more, with a sine under it for body.
Samples fireSound() {
  constexpr double Length = 0.12;
  Samples out(framesOf(Length));
  Phase tone;
  Phase body;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = timeOf(i);
    double hz = sweep(t, Length, 1800.0, 320.0);
    double cycles = tone.advance(hz);  // first, so that step() is the step just taken
    double bright = pulse(cycles, tone.step(), 0.3);
    double low = sine(body.advance(0.5 * hz));
    out[i] = (0.75 * bright + 0.35 * low) * strike(t, 0.002, 0.04);
  }
  fadeEdges(out, 0.004, 0.015);
  return out;
}

// A snap of bright noise, then a roar whose filter closes as it dies, over a falling rumble.
// The roar's grain changes every few milliseconds, like debris rather than steam.
Samples explodeSound() {
  constexpr double Length = 0.85;
  Samples out(framesOf(Length));
  Noise noise(0x5eed1234u);
  LowPass roarFilter(0.9);
  LowPass snapFilter(0.6);
  LowPass grainFilter(0.5);
  Phase rumble;
  double grain = 1.0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = timeOf(i);
    double n = noise.next();
    if (i % 331 == 0) grain = 0.55 + 0.45 * std::fabs(noise.next());
    double texture = grainFilter.run(grain, 60.0);
    double roar = roarFilter.run(n, sweep(t, Length, 5000.0, 160.0)) * strike(t, 0.003, 0.2);
    double snap = (n - snapFilter.run(n, 2500.0)) * strike(t, 0.001, 0.025);
    double low = sine(rumble.advance(sweep(t, 0.6, 85.0, 32.0))) * strike(t, 0.01, 0.28);
    out[i] = roar * texture + 0.5 * snap + 0.7 * low;
  }
  fadeEdges(out, 0.004, 0.08);
  return out;
}

// A ship arrives: a quick rising D major arpeggio over a soft upward glide.
Samples spawnSound() {
  constexpr double Length = 0.7;
  Samples out(framesOf(Length));
  playNotes(out,
            {{74, 0.0, RingOn, 0.15},
             {78, 0.07, RingOn, 0.15},
             {81, 0.14, RingOn, 0.15},
             {86, 0.21, RingOn, 0.22}},
            0.0, [](double c, double) { return 0.7 * triangle(c) + 0.3 * sine(2.0 * c); });
  Phase glide;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = timeOf(i);
    double swell = std::sin(Pi * std::min(t / 0.5, 1.0));
    out[i] += 0.2 * swell * sine(glide.advance(sweep(t, 0.5, 300.0, 1200.0)));
  }
  fadeEdges(out, 0.004, 0.1);
  return out;
}

// A ship is lost: a tone falling three octaves, wavering more as it goes, two voices a hair
// apart so it sounds hollow.
Samples dieSound() {
  constexpr double Length = 1.1;
  Samples out(framesOf(Length));
  Phase first;
  Phase second;
  Phase wobble;
  LowPass soften(0.8);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = timeOf(i);
    double vibrato = 1.0 + 0.035 * rise(t, 0.4) * sine(wobble.advance(7.0));
    double hz = sweep(t, Length, 660.0, 82.0) * vibrato;
    double upper = second.advance(1.006 * hz);
    double tone = 0.6 * triangle(first.advance(hz)) + 0.4 * pulse(upper, second.step(), 0.5);
    double level = rise(t, 0.005) * std::pow(1.0 - t / Length, 1.3);
    out[i] = soften.run(tone, 4.0 * hz + 300.0) * level;
  }
  fadeEdges(out, 0.004, 0.05);
  return out;
}

// Off you go: D, F sharp, A and a held high D, square-ish like an old arcade chip.
Samples gameStartSound() {
  constexpr double Length = 1.2;
  Samples out(framesOf(Length));
  playNotes(out,
            {{74, 0.0, RingOn, 0.18},
             {78, 0.11, RingOn, 0.18},
             {81, 0.22, RingOn, 0.2},
             {86, 0.33, RingOn, 0.45},
             {74, 0.33, RingOn, 0.45}},
            0.004, [](double c, double dt) { return 0.5 * pulse(c, dt, 0.5) + 0.5 * triangle(c); });
  smooth(out, 3200.0);
  fadeEdges(out, 0.004, 0.15);
  return out;
}

// Slow and falling in D minor, A F E to a long low D that wavers as it fades.
Samples gameOverSound() {
  constexpr double Length = 2.8;
  Samples out(framesOf(Length));
  playNotes(out,
            {{69, 0.0, 0.55, 0.6},
             {65, 0.55, 1.1, 0.6},
             {64, 1.1, 1.65, 0.6},
             {62, 1.65, RingOn, 0.9},
             {50, 1.65, RingOn, 1.0}},
            0.006,
            [](double c, double dt) { return 0.75 * triangle(c) + 0.25 * pulse(c, dt, 0.25); });
  smooth(out, 1800.0);
  fadeEdges(out, 0.004, 0.35);
  return out;
}

}  // namespace soundgen
