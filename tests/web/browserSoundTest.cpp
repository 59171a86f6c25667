// What a player hears from the game's site in headless Chromium, held to the desktop's checks:
// capture-audio.py copies every buffer SDL's mixer fills for the page's Web Audio output, and
// the checks here take those samples as the desktop's take the disk driver's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/programRunner.h"
#include "support/soundMatch.h"
#include "support/wavReader.h"

namespace {

using soundMatch::bestMatch;
using soundMatch::Match;
using soundMatch::peakDb;
using soundMatch::Rate;

const std::string Python = VORLANE_PYTHON;
const std::string CaptureScript = VORLANE_CAPTURE_AUDIO;
const std::string Site = VORLANE_WEB_SITE;
// The desktop build's sounds: the site draws the same bytes (Site.SoundsAreTheGenerators).
const std::string Sounds = soundMatch::soundFolderOf(VORLANE_PROGRAM);

// A key pressed during a capture: where in the capture it was pressed, and the audio
// context's state just before.
struct KeyPress {
  std::string name;
  size_t at = 0;
  std::string state;
};

struct PageSound {
  ProgramRun script;          // capture-audio.py's run: its errors hold the page's
  double rate = 0;            // the page's output rate
  int channels = 0;           // the page's output channels
  std::vector<double> heard;  // at Rate, in 16-bit counts
  std::vector<KeyPress> keys;
  std::string status;  // the program's exit status, "-" while it still ran
  // Where in the capture the first frame was drawn, and every sound was in (the music, on a
  // first visit, comes while the program runs), or -1 when it was not; where they came from.
  long frame = -1;
  long sounds = -1;
  std::string soundsFrom;
};

// Captures what the page at `page` plays, with capture-audio.py's `options`.
PageSound capturePage(const std::string& name, const std::string& page,
                      const std::vector<std::string>& options) {
  const std::string raw = temporaryPath("browser-" + name + ".raw");
  std::vector<std::string> args = {CaptureScript, Site, page, raw};
  args.insert(args.end(), options.begin(), options.end());
  PageSound sound;
  sound.script = runProgram(Python, args, "");
  std::vector<double> captured = soundMatch::floatSamples(readWholeFile(raw));
  std::remove(raw.c_str());
  std::istringstream lines(sound.script.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "rate") words >> sound.rate;
    if (what == "channels") words >> sound.channels;
    if (what == "end") {
      std::string samples, state;
      words >> samples >> state >> sound.status;
    }
    if (what == "frame" || what == "sounds") {
      double at = 0;
      words >> at;
      const long index = std::lround(at * static_cast<double>(Rate) / sound.rate);
      if (what == "frame") sound.frame = index;
      if (what == "sounds") {
        sound.sounds = index;
        words >> sound.soundsFrom;
      }
    }
    if (what == "key") {
      KeyPress key;
      double at = 0;
      words >> key.name >> at >> key.state;
      key.at = static_cast<size_t>(std::lround(at * static_cast<double>(Rate) / sound.rate));
      sound.keys.push_back(key);
    }
  }
  if (sound.rate > 0) {
    sound.heard = soundMatch::resampled(captured, sound.rate, static_cast<double>(Rate));
  }
  return sound;
}

std::vector<double> part(const std::vector<double>& samples, size_t from, size_t to) {
  from = std::min(from, samples.size());
  to = std::min(std::max(from, to), samples.size());
  return {samples.begin() + static_cast<long>(from), samples.begin() + static_cast<long>(to)};
}

struct Game {
  const char* name;
  const char* press;
  bool fires;
  int rate;  // the audio context's, or 0 for the browser's own
};

// Named in a failure's message by its name, rather than its bytes.
void PrintTo(const Game& game, std::ostream* out) { *out << game.name; }

class BrowserSound : public ::testing::TestWithParam<Game> {};

// On a later visit, the sounds all at hand from the page's store, as the desktop has them.
TEST_P(BrowserSound, HasTheMusicFromTheFirstFramesAndTheShotWhenTheShipFires) {
  const Game& game = GetParam();
  // Paced at the page's 60 frames a second; the browser lets it play before any gesture.
  std::vector<std::string> options = {"--autoplay", "--warm"};
  if (game.rate > 0) options.insert(options.end(), {"--rate", std::to_string(game.rate)});
  const PageSound sound = capturePage(
      game.name, std::string("index.html?seed=1&press=") + game.press + "&frames=480", options);
  EXPECT_EQ(sound.script.exitStatus, 0) << sound.script.errors;
  EXPECT_EQ(sound.status, "0") << sound.script.output;
  EXPECT_EQ(sound.script.errors.find("sound off"), std::string::npos) << sound.script.errors;
  EXPECT_EQ(sound.channels, 1);
  EXPECT_EQ(sound.soundsFrom, "store");
  if (game.rate > 0) {
    EXPECT_EQ(sound.rate, game.rate);
  }
  const auto found = soundMatch::expectScriptedGameSound(sound.heard, Sounds, game.fires);
  std::printf("%s: %.0f Hz, %.2f s; music %.4f at %zu, level %.4f; shot %.4f at %zu, level %.4f\n",
              game.name, sound.rate, static_cast<double>(sound.heard.size()) / Rate,
              found.music.score, found.music.at, found.music.gain, found.shot.score, found.shot.at,
              found.shot.gain);
}

INSTANTIATE_TEST_SUITE_P(ScriptedGame, BrowserSound,
                         // The desktop's games; and one at 48 kHz, the rate of most devices,
                         // which SDL converts the mix to.
                         ::testing::Values(Game{"Firing", "120:start,360:fire", true, 0},
                                           Game{"NotFiring", "120:start", false, 0},
                                           Game{"FiringAt48kHz", "120:start,360:fire", true,
                                                48000}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A first visit: the music that comes while the game runs is as silent as the rest.
TEST(BrowserSound, StartingMutedIsSilence) {
  // The capture goes on until a second and a half after the music came, however slowly a loaded
  // machine draws it.
  const PageSound sound =
      capturePage("muted", "index.html?mute&press=10:start,20:fire",
                  {"--autoplay", "--hold-music", "1", "--seconds", "4", "--after-music", "1.5"});
  EXPECT_EQ(sound.script.exitStatus, 0) << sound.script.errors;
  ASSERT_GE(sound.heard.size(), Rate) << "the capture is shorter than a second";
  EXPECT_EQ(sound.soundsFrom, "drawn");
  // Held back until a second in.
  EXPECT_GT(sound.sounds, 0) << "the music never came while the run ran";
  EXPECT_LT(sound.sounds + static_cast<long>(Rate), static_cast<long>(sound.heard.size()))
      << "the music came too late in the capture to be heard";
  EXPECT_EQ(peakDb(sound.heard), peakDb({0.0}));
}

// The music's first ten seconds: where a live page's music has got to, a few seconds in.
std::vector<double> musicStart() {
  return part(soundMatch::soundSamples(Sounds, "vorlaneSolariumSuspende.wav"), 0, 10 * Rate);
}

// Where in its file the music heard from `from` on lines up, as where in the capture the
// music started, in seconds from `start`; and how well it lines up.
struct Started {
  Match music;
  double seconds = 0;
};
Started musicStarted(const std::vector<double>& heard, size_t from, size_t start) {
  Started found;
  found.music = bestMatch(musicStart(), part(heard, from, from + 4 * Rate));
  found.seconds = (static_cast<double>(from) - static_cast<double>(found.music.at) -
                   static_cast<double>(start)) /
                  Rate;
  return found;
}

// Chromium's own policy (no --autoplay): a page's sound waits for a gesture. The title plays
// the music from the start, but nothing is heard until the player's first key, and then the
// music from its opening, and Space's start jingle over it. A later visit, the music at hand
// from the start.
TEST(BrowserSound, StartsWithTheFirstKeyWithTheMusicAndTheStartJingle) {
  const PageSound sound = capturePage("gesture", "index.html?seed=1",
                                      {"--key", "1.5:Space", "--seconds", "4.5", "--warm"});
  EXPECT_EQ(sound.script.exitStatus, 0) << sound.script.errors;
  ASSERT_EQ(sound.keys.size(), 1u) << sound.script.output;
  const size_t key = sound.keys[0].at;
  std::printf("before the key: %zu samples, the context %s\n", key, sound.keys[0].state.c_str());
  EXPECT_EQ(peakDb(part(sound.heard, 0, key)), peakDb({0.0})) << "heard before any key";
  const std::vector<double> after = part(sound.heard, key, sound.heard.size());
  ASSERT_GE(after.size(), 2 * Rate) << "the capture after the key is shorter than two seconds";

  // Past the jingle (1.2 s) and the new ship's sound (0.7 s) the music plays alone: where it
  // lines up in its file says when it started.
  const size_t alone = 3 * Rate / 2;
  const Match music = bestMatch(musicStart(), part(after, alone, after.size()));
  const double started = (static_cast<double>(alone) - static_cast<double>(music.at)) / Rate;
  EXPECT_GT(music.score, 0.95) << "no music after the key";
  EXPECT_GE(started, 0.0) << "the music was heard before the key";
  EXPECT_LT(started, 0.5) << "the music started " << started << " s after the key";

  const Match jingle =
      bestMatch(part(after, 0, 2 * Rate), soundMatch::soundSamples(Sounds, "vorlaneGameStart.wav"));
  EXPECT_GT(jingle.score, 0.5) << "no start jingle after Space";
  EXPECT_LT(jingle.at, Rate / 2) << "the start jingle came " << jingle.at << " samples late";
  std::printf(
      "music %.4f, from %.3f s after the key, level %.4f; jingle %.4f at %.3f s, level "
      "%.4f\n",
      music.score, started, 1 / music.gain, jingle.score, static_cast<double>(jingle.at) / Rate,
      jingle.gain);
}

// M mutes everything at once, and M again brings the music back at its level, where it has
// got to meanwhile: muted, it goes on unheard.
TEST(BrowserSound, MMutesAndMAgainBringsTheMusicBack) {
  const PageSound sound = capturePage(
      "mute", "index.html?seed=1",
      {"--key", "0.5:Space", "--key", "3:KeyM", "--key", "5:KeyM", "--seconds", "7", "--warm"});
  EXPECT_EQ(sound.script.exitStatus, 0) << sound.script.errors;
  ASSERT_EQ(sound.keys.size(), 3u) << sound.script.output;
  // Time for the game's frame to see the key, and for what was mixed before it to play.
  const size_t settle = Rate / 4;
  const size_t mute = sound.keys[1].at;
  const size_t unmute = sound.keys[2].at;
  // Half a second of the music alone before M, past the start jingle, and after M again.
  const size_t before = mute - Rate / 2;
  const size_t back = unmute + settle;
  ASSERT_GE(sound.heard.size(), back + Rate / 2) << "the capture ends too soon after M again";
  const Match playing = bestMatch(musicStart(), part(sound.heard, before, mute));
  const Match again = bestMatch(musicStart(), part(sound.heard, back, back + Rate / 2));
  EXPECT_GT(playing.score, 0.95) << "no music before M";
  EXPECT_EQ(peakDb(part(sound.heard, mute + settle, unmute)), peakDb({0.0})) << "heard after M";
  EXPECT_GT(again.score, 0.95) << "no music after M again";
  EXPECT_NEAR(playing.gain / again.gain, 1.0, 0.05) << "the music came back at another level";
  // The music's place in its file moved on as far as the capture did.
  const double moved = static_cast<double>(again.at) - static_cast<double>(playing.at);
  EXPECT_NEAR(moved, static_cast<double>(back - before), Rate / 100.0)
      << "the music did not go on while muted";
  std::printf("music before M %.4f, level %.4f; after M again %.4f, level %.4f, %.3f s on\n",
              playing.score, 1 / playing.gain, again.score, 1 / again.gain, moved / Rate);
}

// A first visit: the page starts the game on the effects, and draws the music meanwhile. The
// first frame is drawn before the music has come (and so before it is kept in the store), the
// title is silent until it comes, and then it plays from its beginning, as the title asked.
TEST(BrowserSound, OnAFirstVisitStartsBeforeTheMusicAndPlaysItFromItsBeginningOnceItComes) {
  const PageSound sound = capturePage("first", "index.html?seed=1",
                                      {"--autoplay", "--seconds", "2", "--after-music", "3.5"});
  EXPECT_EQ(sound.script.exitStatus, 0) << sound.script.errors;
  EXPECT_EQ(sound.soundsFrom, "drawn");
  ASSERT_GE(sound.frame, 0) << sound.script.output;
  ASSERT_GT(sound.sounds, sound.frame) << "the music came before the first frame";
  const size_t came = static_cast<size_t>(sound.sounds);
  ASSERT_GE(sound.heard.size(), came + 3 * Rate) << "the capture ends too soon after the music";
  EXPECT_EQ(peakDb(part(sound.heard, 0, came)), peakDb({0.0})) << "heard before the music came";
  const Started started = musicStarted(sound.heard, came + Rate / 2, came);
  EXPECT_GT(started.music.score, 0.95) << "no music once it came";
  EXPECT_GE(started.seconds, 0.0) << "the music was heard before it came";
  EXPECT_LT(started.seconds, 0.25) << "the music started " << started.seconds << " s after it came";
  std::printf("first frame at %.3f s, music came at %.3f s, started %.3f s later, %.4f\n",
              static_cast<double>(sound.frame) / Rate, static_cast<double>(came) / Rate,
              started.seconds, started.music.score);
}

// A first visit where the player's key comes before the music (held back until 3 s, whatever
// the machine's speed): the key's start jingle at once, then the game's own sounds over
// silence, and the music from its beginning once it comes.
TEST(BrowserSound, AKeyBeforeTheMusicStartsTheEffectsAtOnceAndTheMusicFromItsBeginningLater) {
  const PageSound sound = capturePage(
      "early", "index.html?seed=1",
      {"--key", "0.5:Space", "--hold-music", "3", "--seconds", "4", "--after-music", "3.5"});
  EXPECT_EQ(sound.script.exitStatus, 0) << sound.script.errors;
  ASSERT_EQ(sound.keys.size(), 1u) << sound.script.output;
  const size_t key = sound.keys[0].at;
  ASSERT_GT(sound.sounds, static_cast<long>(key + 2 * Rate)) << sound.script.output;
  const size_t came = static_cast<size_t>(sound.sounds);
  ASSERT_GE(sound.heard.size(), came + 3 * Rate) << "the capture ends too soon after the music";

  const Match jingle = bestMatch(part(sound.heard, key, key + 2 * Rate),
                                 soundMatch::soundSamples(Sounds, "vorlaneGameStart.wav"));
  EXPECT_GT(jingle.score, 0.5) << "no start jingle after Space";
  EXPECT_LT(jingle.at, Rate / 2) << "the start jingle came " << jingle.at << " samples late";
  // Past the jingle and the new ship's sound, nothing until the music comes.
  EXPECT_EQ(peakDb(part(sound.heard, key + 3 * Rate / 2, came)), peakDb({0.0}))
      << "heard before the music came, past the game's start";
  const Started started = musicStarted(sound.heard, came + Rate / 2, came);
  EXPECT_GT(started.music.score, 0.95) << "no music once it came";
  EXPECT_GE(started.seconds, 0.0) << "the music was heard before it came";
  EXPECT_LT(started.seconds, 0.25) << "the music started " << started.seconds << " s after it came";
  std::printf(
      "jingle %.4f at %.3f s after the key; music came %.3f s after it, started %.3f s "
      "later, %.4f\n",
      jingle.score, static_cast<double>(jingle.at) / Rate, static_cast<double>(came - key) / Rate,
      started.seconds, started.music.score);
}

}  // namespace
