// Synthesises the game's seven sounds into a folder, under the names the game's sound table
// loads them by.
//
// Usage: soundgen [--report] OUT_DIR
//
// The output depends on nothing but this program: no clock, no randomness but fixed-seed
// noise, no locale. --report prints each file's length, peak and loudness.
#include <cstdio>
#include <cstring>
#include <string>

#include "sounds.h"
#include "wav.h"

namespace {

using soundgen::Samples;

// The effects share one loudness so none jumps out; the music sits under them. The ceiling
// keeps a decibel of headroom for the converters downstream.
constexpr double effectLoudnessDb = -19.0;
constexpr double musicLoudnessDb = -22.0;
constexpr double ceilingDb = -1.0;

struct SoundFile {
  const char* name;
  Samples (*make)();
  double loudnessDb;
};

constexpr SoundFile soundFiles[] = {
    {"vorlaneFire.wav", soundgen::fireSound, effectLoudnessDb},
    {"vorlaneExplode.wav", soundgen::explodeSound, effectLoudnessDb},
    {"vorlaneSpawn.wav", soundgen::spawnSound, effectLoudnessDb},
    {"vorlaneDie.wav", soundgen::dieSound, effectLoudnessDb},
    {"vorlaneGameStart.wav", soundgen::gameStartSound, effectLoudnessDb},
    {"vorlaneGameOver.wav", soundgen::gameOverSound, effectLoudnessDb},
    {"vorlaneSolariumSuspende.wav", soundgen::musicLoop, musicLoudnessDb},
};

void report(const char* name, const Samples& samples) {
  std::printf("%-28s %6.3f s  peak %6.2f dBFS  loudness %6.2f dBFS\n", name,
              static_cast<double>(samples.size()) / soundgen::sampleRate,
              soundgen::decibels(soundgen::peakOf(samples)),
              soundgen::decibels(soundgen::loudnessOf(samples)));
}

}  // namespace

int main(int argc, char** argv) {
  bool wantReport = argc == 3 && std::strcmp(argv[1], "--report") == 0;
  if (argc != 2 && !wantReport) {
    std::fprintf(stderr, "usage: soundgen [--report] OUT_DIR\n");
    return 2;
  }
  std::string folder = argv[argc - 1];
  for (const SoundFile& file : soundFiles) {
    Samples samples = file.make();
    soundgen::levelTo(samples, file.loudnessDb, ceilingDb, file.name);
    soundgen::writeWav(folder + "/" + file.name, samples);
    if (wantReport) report(file.name, samples);
  }
  return 0;
}
