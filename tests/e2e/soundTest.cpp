// What a player hears, captured with SDL's disk audio driver: SDL writes the mixed output to a
// file of raw samples, in the format the engine opens the device with (44100 Hz, signed
// 16-bit, mono), at the pace of a real device, so a capture spans the run's wall-clock time.
// The checks are about what is in it, not about when to the millisecond.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/programRunner.h"
#include "support/loudness.h"
#include "support/soundMatch.h"
#include "support/wavReader.h"

namespace {

const std::string Program = VORLANE_PROGRAM;
constexpr size_t Rate = 44100;

// The build's data folder: snd/ beside the program's bin/.
std::string soundPath(const std::string& name) {
  std::string bin = Program.substr(0, Program.rfind('/'));
  return bin.substr(0, bin.rfind('/')) + "/snd/" + name;
}

std::vector<double> soundSamples(const std::string& name) {
  WavSound wav = decodeWav(readWholeFile(soundPath(name)));
  EXPECT_EQ(wav.error, "") << name;
  return wav.channels > 0 ? wav.channel(0) : std::vector<double>{};
}

// The samples of a capture: the engine mixes in mono.
std::vector<double> capturedSamples(const std::string& raw) {
  std::vector<double> samples;
  for (size_t at = 0; at + 2 <= raw.size(); at += 2) {
    int16_t sample = 0;
    std::memcpy(&sample, raw.data() + at, sizeof sample);  // the machine's own byte order
    samples.push_back(sample);
  }
  return samples;
}

struct Game {
  const char* name;
  const char* press;
  bool fires;
};

class CapturedSound : public ::testing::TestWithParam<Game> {};

TEST_P(CapturedSound, HasTheMusicFromTheFirstFramesAndTheShotWhenTheShipFires) {
  const Game& game = GetParam();
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  std::string raw = temporaryPath(std::string("audio-") + game.name + ".raw");
  // Paced at 60 frames a second, as a player has it, so that frames and sound keep time.
  ProgramRun run = runProgram(Program, {"--seed", "1", "--press", game.press, "--frames", "480"},
                              display.name(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
  std::vector<double> heard = capturedSamples(readWholeFile(raw));
  std::remove(raw.c_str());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors.find("sound off"), std::string::npos) << run.errors;
  ASSERT_GE(heard.size(), Rate / 2) << "the capture is shorter than half a second";

  // The first thing heard is the music's opening, within half a second of the device opening.
  std::vector<double> opening = soundSamples("vorlaneSolariumSuspende.wav");
  opening.resize(std::min(opening.size(), Rate / 40));
  std::vector<double> firstHalfSecond(heard.begin(), heard.begin() + Rate / 2);
  Match music = bestMatch(firstHalfSecond, opening);
  EXPECT_GT(music.score, 0.95) << "the music's opening is not in the first half second";

  // Mixing only adds, so the shot is in the capture at the level the mix gives it, whatever
  // else sounds over it; what sounds over it only lowers the match, never the level. Without
  // a press nothing in the capture is like it.
  Match shot = bestMatch(heard, soundSamples("vorlaneFire.wav"));
  std::string found = "best match " + std::to_string(shot.score) + " at sample " +
                      std::to_string(shot.at) + " of " + std::to_string(heard.size()) + ", level " +
                      std::to_string(shot.gain);
  if (game.fires) {
    EXPECT_GT(shot.score, 0.5) << "no shot heard: " << found;
    // Every voice plays at one level, the files setting the balance: the shot and the music
    // are each found in the mix at the same gain over their files.
    EXPECT_NEAR(shot.gain / music.gain, 1.0, 0.15)
        << "the shot is not at the music's level (" << music.gain << "): " << found;
  } else {
    EXPECT_LT(shot.score, 0.3) << "a shot heard with no fire pressed: " << found;
  }
}

// Captures what a scripted game sounds like through SDL's disk driver.
std::vector<double> capture(const std::string& name, const std::vector<std::string>& args,
                            ProgramRun& run) {
  VirtualDisplay display;
  EXPECT_TRUE(display.ok()) << "Xvfb did not start";
  const std::string raw = temporaryPath(name + ".raw");
  run = runProgram(Program, args, display.name(),
                   {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
  std::vector<double> heard = capturedSamples(readWholeFile(raw));
  std::remove(raw.c_str());
  return heard;
}

double peakDb(const std::vector<double>& samples) {
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  return 20.0 * std::log10(std::max(peak, 1.0) / 32768.0);
}

// Full scale at +-1, as the meter takes it.
loudness::Channel scaled(const std::vector<double>& samples) {
  loudness::Channel out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) out[i] = samples[i] / 32768.0;
  return out;
}

// The capture taken apart into what the music and what the effects added to it. The music
// starts once, at set-up, and loops on its own voice under the whole game, so it is the
// music's file, looped from where its opening is found, at the level of that opening, which
// plays alone before the game starts; the mix only adds, so what is left is the effects as
// the player hears them over the music.
struct Parts {
  loudness::Channel music;
  loudness::Channel effects;
  double fit = 0;  // how well the opening fits where it was found, 1 when it is alone there
};

Parts musicAndEffects(const std::vector<double>& heard) {
  const std::vector<double> loop = soundSamples("vorlaneSolariumSuspende.wav");
  std::vector<double> opening = loop;
  opening.resize(std::min(loop.size(), Rate / 10));
  std::vector<double> start = heard;
  start.resize(std::min(heard.size(), 3 * Rate));
  const Match found = bestMatch(start, opening);
  Parts parts{loudness::Channel(heard.size(), 0.0), scaled(heard), found.score};
  for (size_t i = found.at; i < heard.size() && !loop.empty(); ++i) {
    parts.music[i] = found.gain * loop[(i - found.at) % loop.size()] / 32768.0;
    parts.effects[i] -= parts.music[i];
  }
  return parts;
}

// The busiest a game gets: the music, the start jingle, a shot on every press, rocks
// exploding, the ship thrusting into them and dying, new ships spawning, and the game over
// jingle. Together they are as loud as a game should be, and no moment of it clips, even
// between the samples once a converter has rebuilt the wave.
TEST(MixedSound, ABusyGameIsLoudWithoutClippingAndTheEffectsStandOverTheMusic) {
  std::string press = "10:start,12:thrust:1000,14:left:1000";
  for (int frame = 16; frame < 1000; frame += 6) press += "," + std::to_string(frame) + ":fire";
  ProgramRun run;
  const std::vector<double> heard =
      capture("busy", {"--seed", "3", "--press", press, "--frames", "1000"}, run);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  ASSERT_GE(heard.size(), 10 * Rate) << "the capture is shorter than ten seconds";
  const loudness::Channel mix = scaled(heard);
  const double lufs = loudness::integratedLufs({mix}, Rate);
  const double truePeak = loudness::truePeakDb({mix});
  const Parts parts = musicAndEffects(heard);
  const double music = loudness::integratedLufs({parts.music}, Rate);
  const double effects = loudness::integratedLufs({parts.effects}, Rate);
  const std::string figures =
      "integrated " + std::to_string(lufs) + " LUFS, true peak " + std::to_string(truePeak) +
      " dBTP (samples " + std::to_string(loudness::samplePeakDb({mix})) + " dBFS), music " +
      std::to_string(music) + " LUFS, effects " + std::to_string(effects) + " LUFS";
  std::printf("busy game: %s\n", figures.c_str());
  EXPECT_GE(lufs, -20.0) << figures;
  EXPECT_LE(lufs, -16.0) << figures;
  EXPECT_LT(truePeak, -1.0) << figures;
  ASSERT_GT(parts.fit, 0.99) << "the music's opening is not alone at the start of the capture";
  EXPECT_GE(effects - music, 6.0) << figures;
  EXPECT_LE(effects - music, 10.0) << figures;
}

TEST(MixedSound, StartingMutedIsSilence) {
  ProgramRun run;
  const std::vector<double> heard =
      capture("muted", {"--mute", "--press", "10:start,20:fire", "--frames", "120"}, run);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  ASSERT_GE(heard.size(), Rate) << "the capture is shorter than a second";
  EXPECT_EQ(peakDb(heard), peakDb({0.0}));
}

INSTANTIATE_TEST_SUITE_P(ScriptedGame, CapturedSound,
                         // Start two seconds in, well after the music's opening, and fire four
                         // seconds later, once the start jingle (1.2 s) and the new ship's
                         // sound (0.7 s) are over: a shot mixed over them matches less well.
                         ::testing::Values(Game{"Firing", "120:start,360:fire", true},
                                           Game{"NotFiring", "120:start", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
