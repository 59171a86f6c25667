// Synthesises the game's sounds into a folder: one file for each entry of the game's sound
// table (game/soundTable.h) that has one, under the name the game loads it by.
//
// Usage: soundgen [--report] [--effects | --music] OUT_DIR
//
// The output depends on nothing but this program: no clock, no randomness but fixed-seed
// noise, no locale. --report prints each file's length, peak and loudness. --effects draws the
// sounds played once alone, --music the looping ones alone (the music, nearly all of the
// drawing's time): the browser's page draws the first, starts the game on them, then draws the
// second. Each file is the same bytes whichever way it is drawn.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/soundTable.h"
#include "sounds.h"
#include "wav.h"

namespace {

using soundgen::Samples;

// The effects share one loudness so none jumps out; the music sits under them. The mixer
// plays every file at one level, so this is the balance the player hears: 3 dB under by RMS,
// and the music, a dark pad, weighs less to the ear than the bright effects, so in play it is
// heard about 8 LU under them. The ceiling keeps a decibel of headroom for the converters
// downstream.
constexpr double EffectLoudnessDb = -19.0;
constexpr double MusicLoudnessDb = -22.0;
constexpr double CeilingDb = -1.0;

// What makes each sound, by the name the game plays it by.
struct Synth {
  const char* sound;
  Samples (*make)();
  double loudnessDb;
};

constexpr Synth Synths[] = {
    {"fire", soundgen::fireSound, EffectLoudnessDb},
    {"explode", soundgen::explodeSound, EffectLoudnessDb},
    {"spawn", soundgen::spawnSound, EffectLoudnessDb},
    {"die", soundgen::dieSound, EffectLoudnessDb},
    {"gamestart", soundgen::gameStartSound, EffectLoudnessDb},
    {"gameover", soundgen::gameOverSound, EffectLoudnessDb},
    {"music", soundgen::musicLoop, MusicLoudnessDb},
};

// The game's paths start from its program's folder; their files go into OUT_DIR, which the
// build makes the program's snd/.
constexpr char SoundFolder[] = "../snd/";

constexpr bool hasFile(const SoundDef& sound) { return (sound.flags & QeSoundStopAll) == 0; }

constexpr size_t length(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

constexpr bool sameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr bool isSoundFile(const char* path) {
  size_t n = length(path);
  size_t folder = length(SoundFolder);
  for (size_t i = 0; i < folder; ++i) {
    if (path[i] != SoundFolder[i]) return false;
  }
  return n > folder + 4 && sameText(path + n - 4, ".wav");
}

constexpr int synthsNamed(const char* sound) {
  int count = 0;
  for (const Synth& synth : Synths) count += sameText(synth.sound, sound);
  return count;
}

constexpr int soundFilesNamed(const char* name) {
  int count = 0;
  for (const SoundDef* sound = soundTable; sound->name; ++sound) {
    count += hasFile(*sound) && sameText(sound->name, name);
  }
  return count;
}

constexpr bool everySoundHasOneSynth() {
  for (const SoundDef* sound = soundTable; sound->name; ++sound) {
    if (hasFile(*sound) && synthsNamed(sound->name) != 1) return false;
  }
  return true;
}

constexpr bool everySynthHasOneSound() {
  for (const Synth& synth : Synths) {
    if (soundFilesNamed(synth.sound) != 1) return false;
  }
  return true;
}

constexpr bool everyFileIsInTheSoundFolder() {
  for (const SoundDef* sound = soundTable; sound->name; ++sound) {
    if (hasFile(*sound) && !isSoundFile(sound->path)) return false;
  }
  return true;
}

// A sound added to the game's table without a synth here, or the other way round, stops the
// build at this point rather than leaving the game with a file that is never made.
static_assert(everySoundHasOneSynth(),
              "each sound of game/soundTable.h that has a file needs one entry in Synths[]");
static_assert(everySynthHasOneSound(),
              "each entry of Synths[] must name one sound of game/soundTable.h that has a file");
static_assert(everyFileIsInTheSoundFolder(),
              "each file of game/soundTable.h must be ../snd/NAME.wav: the build and this "
              "generator look for it there");

const Synth& synthFor(const char* sound) {
  for (const Synth& synth : Synths) {
    if (sameText(synth.sound, sound)) return synth;
  }
  return Synths[0];  // not reached: every sound has a synth, as checked above
}

void report(const char* name, const Samples& samples) {
  std::printf("%-28s %6.3f s  peak %6.2f dBFS  loudness %6.2f dBFS\n", name,
              static_cast<double>(samples.size()) / soundgen::SampleRate,
              soundgen::decibels(soundgen::peakOf(samples)),
              soundgen::decibels(soundgen::loudnessOf(samples)));
}

// Which of the sounds a run draws.
enum class Part { All, Effects, Music };

bool inPart(const SoundDef& sound, Part part) {
  if (part == Part::All) return true;
  return ((sound.flags & QeSoundLoop) != 0) == (part == Part::Music);
}

}  // namespace

int main(int argc, char** argv) {
  bool wantReport = false;
  Part part = Part::All;
  int at = 1;
  for (; at < argc - 1; ++at) {
    if (std::strcmp(argv[at], "--report") == 0 && !wantReport) {
      wantReport = true;
    } else if (std::strcmp(argv[at], "--effects") == 0 && part == Part::All) {
      part = Part::Effects;
    } else if (std::strcmp(argv[at], "--music") == 0 && part == Part::All) {
      part = Part::Music;
    } else {
      break;
    }
  }
  if (at != argc - 1) {
    std::fprintf(stderr, "usage: soundgen [--report] [--effects | --music] OUT_DIR\n");
    return 2;
  }
  std::string folder = argv[argc - 1];
  for (const SoundDef* sound = soundTable; sound->name; ++sound) {
    if (!hasFile(*sound) || !inPart(*sound, part)) continue;
    const Synth& synth = synthFor(sound->name);
    const char* file = sound->path + length(SoundFolder);
    Samples samples = synth.make();
    soundgen::levelTo(samples, synth.loudnessDb, CeilingDb, file);
    soundgen::writeWav(folder + "/" + file, samples);
    if (wantReport) report(file, samples);
  }
  return 0;
}
