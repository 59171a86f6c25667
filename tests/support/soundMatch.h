// Finding the game's sounds in a capture of what a player hears: the capture's samples, read
// from SDL's disk driver or from a browser's audio output, the sounds' own files, where a sound
// lines up best in a capture and at what level, and the checks every capture of the scripted
// game is held to, wherever it was played.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace soundMatch {

// The mixer's rate, at which the checks take a capture: what the desktop's disk driver writes.
constexpr size_t Rate = 44100;

// The sounds the build wrote: snd/ beside the program's bin/.
std::string soundFolderOf(const std::string& program);
// A sound's first channel, in 16-bit counts; a file that does not decode fails the test.
std::vector<double> soundSamples(const std::string& folder, const std::string& name);

// A capture of signed 16-bit samples in the machine's byte order (the disk driver's).
std::vector<double> s16Samples(const std::string& raw);
// A capture of 32-bit floats in the machine's byte order (a browser's), in 16-bit counts like
// the disk driver's: the mixer's samples are 16-bit, converted to floats by dividing by 32768.
std::vector<double> floatSamples(const std::string& raw);

// The samples at another rate, band-limited: a windowed sinc, wide enough that a sound taken
// to a device's rate and back matches its file as well as it did at the mixer's.
std::vector<double> resampled(const std::vector<double>& samples, double from, double to);

struct Match {
  double score = 0;  // 1 where the signal is exactly the pattern, at any level
  double gain = 0;   // the pattern's level there: 1 when it is in the mix as it was made
  size_t at = 0;
};

// Where `pattern` lines up best in `signal`, by normalised cross-correlation. Other sound
// mixed over the pattern lowers the score; silence matches nothing.
Match bestMatch(const std::vector<double>& signal, const std::vector<double>& pattern);

// The loudest sample, in dB of 16-bit full scale; a silent capture reads peakDb({0.0}).
double peakDb(const std::vector<double>& samples);

// What the checks of a scripted game found.
struct ScriptedGameSound {
  Match music;  // the music's opening in the first half second
  Match shot;   // the shot's best place in the whole capture
};

// The capture of `--seed 1 --press 120:start[,360:fire] --frames 480`, paced at 60 frames a
// second, at Rate from the device's opening: it holds the music's opening within the first
// half second, and the shot, at the music's level, when the ship fires and nothing like it
// when it does not.
ScriptedGameSound expectScriptedGameSound(const std::vector<double>& heard,
                                          const std::string& soundFolder, bool fires);

}  // namespace soundMatch
