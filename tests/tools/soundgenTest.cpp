// The sound generator as the build runs it, judged by what a listener would notice: the same
// bytes every time, files any player decodes, no clipping, effects short and evenly loud that
// start and stop without a pop, and music that loops without a click.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/wavReader.h"

namespace {

constexpr double fullScale = 32768.0;
constexpr int rate = 44100;

// What each sound may be: its length and its loudness (its RMS while it sounds, dBFS).
// The effects share one loudness within 3 dB; the music sits under them.
struct Bounds {
  const char* name;
  double minSeconds;
  double maxSeconds;
  double minLoudnessDb;
  double maxLoudnessDb;
};
constexpr Bounds effects[] = {
    {"vorlaneFire.wav", 0.05, 0.15, -20.5, -17.5},
    {"vorlaneExplode.wav", 0.3, 0.9, -20.5, -17.5},
    {"vorlaneSpawn.wav", 0.2, 0.8, -20.5, -17.5},
    {"vorlaneDie.wav", 0.3, 1.2, -20.5, -17.5},
    {"vorlaneGameStart.wav", 0.3, 1.5, -20.5, -17.5},
    {"vorlaneGameOver.wav", 1.0, 3.0, -20.5, -17.5},
};
constexpr Bounds music = {"vorlaneSolariumSuspende.wav", 30.0, 60.0, -26.0, -20.5};

// Nothing reaches full scale: the loudest sample stays a decibel under it.
const double ceiling = fullScale * std::pow(10.0, -1.0 / 20.0) + 1.0;

std::vector<Bounds> allSounds() {
  std::vector<Bounds> all(std::begin(effects), std::end(effects));
  all.push_back(music);
  return all;
}

// Runs the generator (with `option`, if any) into a directory of its own and reads back every
// file it wrote.
std::map<std::string, std::string> generate(const std::string& option = "") {
  std::map<std::string, std::string> files;
  std::string folder = testing::TempDir() + "soundgen-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a directory from " << folder;
    return files;
  }
  std::string command = std::string("'") + SOUNDGEN + "' " + option + " '" + folder + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = readWholeFile(entry.path().string());
  std::filesystem::remove_all(folder);
  return files;
}

double decibels(double value) { return 20.0 * std::log10(std::max(value, 1e-9) / fullScale); }

double peakOf(const std::vector<double>& s, size_t from, size_t to) {
  double peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::fabs(s[i]));
  return peak;
}

double rmsOf(const std::vector<double>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += s[i] * s[i];
  return std::sqrt(sum / static_cast<double>(std::max<size_t>(to - from, 1)));
}

// The RMS over the part that sounds, in dBFS: from the first to the last 10 ms within 20 dB
// of the loudest 10 ms, so fades and silent ends do not count.
double loudnessDb(const std::vector<double>& s) {
  const size_t block = rate / 100;
  std::vector<double> rms;
  for (size_t at = 0; at + block <= s.size(); at += block) rms.push_back(rmsOf(s, at, at + block));
  if (rms.empty()) return decibels(0);
  double loudest = *std::max_element(rms.begin(), rms.end());
  size_t first = 0;
  size_t last = rms.size() - 1;
  while (rms[first] < loudest / 10) ++first;
  while (rms[last] < loudest / 10) --last;
  return decibels(rmsOf(s, first * block, (last + 1) * block));
}

// The files the build expects, which it takes from the game's sound table.
std::set<std::string> expectedFiles() {
  std::set<std::string> expected;
  std::stringstream list(SOUND_FILES);
  for (std::string name; std::getline(list, name, ',');) expected.insert(name);
  return expected;
}

// Every test runs in a process of its own, so the tests read the files the build's own run of
// the generator wrote rather than each running it.
class SoundGenerator : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const std::string& name : expectedFiles()) {
      files[name] = readWholeFile(std::string(BUILT_SOUNDS) + "/" + name);
      decoded[name] = decodeWav(files[name]);
    }
  }

  static std::map<std::string, std::string> files;
  static std::map<std::string, WavSound> decoded;
};

std::map<std::string, std::string> SoundGenerator::files;
std::map<std::string, WavSound> SoundGenerator::decoded;

// One more run beside the build's: the same files, byte for byte, and no file the build does
// not know of (it would never be installed) nor one missing (the build would wait for it in
// vain and run the generator at every build).
TEST_F(SoundGenerator, WritesTheFilesTheBuildExpectsAndTheSameBytesEveryRun) {
  const std::map<std::string, std::string> again = generate();
  std::set<std::string> written;
  for (const auto& [name, bytes] : again) written.insert(name);
  EXPECT_EQ(written, expectedFiles());
  ASSERT_FALSE(files.empty());
  for (const auto& [name, bytes] : files) {
    EXPECT_FALSE(bytes.empty()) << name;
    const auto found = again.find(name);
    EXPECT_TRUE(found != again.end() && found->second == bytes) << name << " differs between runs";
  }
}

// The browser's page draws the effects first and the music after: the two parts are the
// whole, each file in one of them, the effects' part all of the short sounds and the music's
// the looping one, each with the bytes of a whole run.
TEST_F(SoundGenerator, DrawsTheEffectsAndTheMusicApartInTheSameBytes) {
  ASSERT_FALSE(files.empty());
  const std::map<std::string, std::string> parts[] = {generate("--effects"), generate("--music")};
  std::set<std::string> effectNames;
  for (const Bounds& effect : effects) effectNames.insert(effect.name);
  const std::set<std::string> expected[] = {effectNames, {music.name}};
  for (size_t part = 0; part < 2; ++part) {
    std::set<std::string> written;
    for (const auto& [name, bytes] : parts[part]) {
      written.insert(name);
      const auto whole = files.find(name);
      EXPECT_TRUE(whole != files.end() && whole->second == bytes) << name << " differs";
    }
    EXPECT_EQ(written, expected[part]);
  }
  // A part asked for twice, both parts, or an option it does not know: refused, nothing drawn.
  for (const char* wrong : {"--music --music", "--effects --music", "--loud"}) {
    std::string folder = testing::TempDir() + "soundgen-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string command =
        std::string("'") + SOUNDGEN + "' " + wrong + " '" + folder + "' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0) << wrong;
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << wrong;
    std::filesystem::remove_all(folder);
  }
}

TEST_F(SoundGenerator, WritesPlain16BitPcmAt44100) {
  ASSERT_FALSE(decoded.empty());
  for (const auto& [name, wav] : decoded) {
    EXPECT_EQ(wav.error, "") << name;
    EXPECT_EQ(wav.sampleRate, rate) << name;
    EXPECT_TRUE(wav.channels == 1 || wav.channels == 2) << name;
    EXPECT_GT(wav.frames(), 0u) << name;
  }
}

TEST_F(SoundGenerator, NothingClips) {
  ASSERT_FALSE(decoded.empty());
  for (const auto& [name, wav] : decoded) {
    auto [low, high] = std::minmax_element(wav.samples.begin(), wav.samples.end());
    ASSERT_NE(low, wav.samples.end()) << name;
    EXPECT_GT(*low, -32767) << name;
    EXPECT_LT(*high, 32767) << name;
    EXPECT_LE(std::max(-*low, +*high), ceiling) << name;
  }
}

TEST_F(SoundGenerator, EachIsAsLongAndAsLoudAsItShouldBe) {
  for (const Bounds& sound : allSounds()) {
    const WavSound& wav = decoded[sound.name];
    double seconds = static_cast<double>(wav.frames()) / rate;
    EXPECT_GE(seconds, sound.minSeconds) << sound.name;
    EXPECT_LE(seconds, sound.maxSeconds) << sound.name;
    for (int c = 0; c < wav.channels; ++c) {
      double loudness = loudnessDb(wav.channel(c));
      EXPECT_GE(loudness, sound.minLoudnessDb) << sound.name;
      EXPECT_LE(loudness, sound.maxLoudnessDb) << sound.name;
    }
  }
}

// Every effect starts from silence and returns to it, ramping rather than stepping, so none
// pops when it starts, or when it stops mid-air.
TEST_F(SoundGenerator, EffectsStartAndEndInSilence) {
  const size_t ms = rate / 1000;
  for (const Bounds& sound : effects) {
    const WavSound& wav = decoded[sound.name];
    for (int c = 0; c < wav.channels; ++c) {
      std::vector<double> s = wav.channel(c);
      ASSERT_GT(s.size(), 2 * ms) << sound.name;
      double peak = peakOf(s, 0, s.size());
      EXPECT_LE(std::fabs(s.front()), 32) << sound.name;
      EXPECT_LE(std::fabs(s.back()), 32) << sound.name;
      EXPECT_LE(peakOf(s, 0, ms), peak / 4) << sound.name << ": the first millisecond";
      EXPECT_LE(peakOf(s, s.size() - ms, s.size()), peak / 4) << sound.name << ": the last one";
    }
  }
}

// Played round and round, the step from the last sample to the first is like any other step
// of the piece: no bigger than the biggest, on the slope the tail was on, at the same level.
TEST_F(SoundGenerator, MusicLoopsWithoutAClick) {
  const WavSound& wav = decoded[music.name];
  for (int c = 0; c < wav.channels; ++c) {
    std::vector<double> s = wav.channel(c);
    const size_t n = s.size();
    ASSERT_GT(n, static_cast<size_t>(rate)) << "channel " << c;
    double biggestStep = 0;
    double biggestBend = 0;  // the change of slope from one step to the next
    for (size_t i = 0; i + 2 < n; ++i) {
      biggestStep = std::max(biggestStep, std::fabs(s[i + 1] - s[i]));
      biggestBend = std::max(biggestBend, std::fabs(s[i + 2] - 2 * s[i + 1] + s[i]));
    }
    EXPECT_LE(std::fabs(s[0] - s[n - 1]), biggestStep) << "channel " << c;
    EXPECT_LE(std::fabs(s[0] - (2 * s[n - 1] - s[n - 2])), biggestBend) << "channel " << c;
    EXPECT_LE(std::fabs(s[1] - 2 * s[0] + s[n - 1]), biggestBend) << "channel " << c;
    // The first time round it starts from silence, so it starts quietly too.
    EXPECT_LE(std::fabs(s[0]), biggestStep) << "channel " << c;
    const size_t tenMs = rate / 100;
    double tail = decibels(rmsOf(s, n - tenMs, n));
    double head = decibels(rmsOf(s, 0, tenMs));
    EXPECT_NEAR(tail, head, 3.0) << "channel " << c;
    // The game starts it on the title screen: it must sound from its first moments.
    EXPECT_GT(decibels(rmsOf(s, 0, rate / 2)), -35.0) << "channel " << c;
  }
}

}  // namespace
