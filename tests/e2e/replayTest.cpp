// Replays of games played on the real program by keys pressed in its window, at real speed:
// played back, paced or as fast as it draws, they end on the same picture; a game killed
// mid-play leaves a replay that plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/programRunner.h"

namespace {

const std::string Program = VORLANE_PROGRAM;
const std::string Title = "Vorlane Homage - by Quillon";

// Start, turns both ways, thrust and shots, with the time between them a player's.
void play(const std::string& display, unsigned long window) {
  const struct {
    const char* key;
    double seconds;
  } moves[] = {{"space", 0.1}, {"Left", 0.4}, {"Up", 0.05},   {"Down", 0.3}, {"Up", 0.05},
               {"Right", 0.7}, {"Up", 0.05},  {"Down", 0.15}, {"Up", 0.05},  {"Left", 0.2}};
  for (const auto& move : moves) {
    EXPECT_TRUE(holdKey(display, window, move.key, move.seconds)) << move.key;
    usleep(150000);
  }
}

size_t fileSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {}).size();
}

Picture replayed(const std::string& display, const std::string& replay,
                 std::vector<std::string> more, const std::string& name) {
  const std::string shot = temporaryPath(name);
  std::vector<std::string> args = {"--replay", replay, "--screenshot", shot};
  args.insert(args.end(), more.begin(), more.end());
  const ProgramRun run = runProgram(Program, args, display);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  Picture picture = readPicture(shot);
  std::remove(shot.c_str());
  return picture;
}

TEST(Replays, AGamePlayedByKeysReplaysToTheSamePicturePacedOrNot) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const std::string replay = temporaryPath("played.rpl");
  const std::string shot = temporaryPath("played-live.png");
  RunningProgram game(Program, {"--record", replay, "--frames", "330", "--screenshot", shot},
                      display.name());
  const unsigned long window = findWindow(display.name(), Title, 30.0);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitForDrawing(display.name(), 30.0));
  play(display.name(), window);
  const ProgramRun run = game.wait();
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  const Picture live = readPicture(shot);
  std::remove(shot.c_str());
  ASSERT_EQ(live.width, 800);
  // The desktop's rand() is glibc's, and its replays say so.
  std::ifstream recorded(replay, std::ios::binary);
  const std::string head(std::istreambuf_iterator<char>(recorded), {});
  EXPECT_EQ(head.rfind("qe replay\nformat 2\n", 0), 0u);
  EXPECT_NE(head.find("\nrandom glibc\nframes\n"), std::string::npos);
  // A game, not the title screen: the top bar's dark grey is there.
  const unsigned char* bar = live.at(10, 10);
  EXPECT_TRUE(bar[0] == 17 && bar[1] == 17 && bar[2] == 17) << "the game never started";

  for (const std::vector<std::string>& more :
       {std::vector<std::string>{"--frames", "330"}, {"--frames", "330", "--unpaced"}}) {
    SCOPED_TRACE(more.size() == 2 ? "paced" : "unpaced");
    const Picture again = replayed(display.name(), replay, more, "played-again.png");
    ASSERT_EQ(again.width, 800);
    EXPECT_TRUE(again.rgb == live.rgb) << "another picture";
  }
  // Without --frames the replay ends where the recording did, on the same frame.
  const Picture whole = replayed(display.name(), replay, {"--unpaced"}, "played-whole.png");
  EXPECT_TRUE(whole.rgb == live.rgb) << "another picture";
  std::remove(replay.c_str());
}

TEST(Replays, AGameKilledMidPlayLeavesAReplayThatPlays) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const std::string replay = temporaryPath("killed.rpl");
  RunningProgram game(Program, {"--record", replay}, display.name());
  const unsigned long window = findWindow(display.name(), Title, 30.0);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitForDrawing(display.name(), 30.0));
  play(display.name(), window);
  ASSERT_TRUE(game.signal(SIGKILL));
  EXPECT_EQ(game.wait().exitStatus, -1);
  // The header and some seconds of frames, at 10 bytes a frame or more.
  EXPECT_GT(fileSize(replay), 1000u);
  const Picture end = replayed(display.name(), replay, {"--unpaced"}, "killed-end.png");
  EXPECT_EQ(end.width, 800);
  std::remove(replay.c_str());
}

// A replay of `frames` frames 1/60 s apart, none with a change, written as it goes so that
// the test's own memory stays small (a spawned program's peak starts from it).
void writeQuietReplay(
    const std::string& path, size_t frames,
    const char* header = "qe replay\nformat 1\nprogram 0.1.0\nengine 112\nseed 1\nframes\n") {
  std::ofstream file(path, std::ios::binary);
  file << header;
  std::vector<char> records;
  for (size_t i = 1; i <= frames; ++i) {
    const double time = static_cast<double>(i) / 60.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &time, sizeof bits);
    records.push_back('F');
    for (int b = 0; b < 8; ++b) records.push_back(static_cast<char>(bits >> (8 * b)));
    records.push_back(0);
    if (records.size() >= (1u << 20) || i == frames) {
      file.write(records.data(), static_cast<std::streamsize>(records.size()));
      records.clear();
    }
  }
}

// What a replay costs is about its own size: the largest one taken, 64 MiB of frames (31
// hours of them), raises the program's peak by at most twice that over a replay of 3 frames.
TEST(Replays, TheLargestReplayCostsAtMostTwiceItsSize) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const size_t largest = size_t(64) << 20;
  const size_t header = 58;
  const struct {
    const char* name;
    size_t frames;
  } replays[] = {{"tiny.rpl", 3}, {"largest.rpl", (largest - header) / 10}};
  long peak[2] = {};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(replays[i].name);
    const std::string path = temporaryPath(replays[i].name);
    writeQuietReplay(path, replays[i].frames);
    if (i == 1) {
      ASSERT_GT(fileSize(path), largest - 10);
    }
    const ProgramRun run =
        runProgram(Program, {"--replay", path, "--unpaced", "--frames", "2"}, display.name());
    std::remove(path.c_str());
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    peak[i] = run.peakResidentKiB;
  }
  EXPECT_GT(peak[0], 0);
  EXPECT_LE(peak[1] - peak[0], static_cast<long>(2 * largest / 1024))
      << "peak " << peak[0] / 1024 << " MiB on a tiny replay, " << peak[1] / 1024
      << " MiB on the largest";
}

// A replay whose seed drew from another random generator would play another game: it is refused
// in one line, with status 2, before the window (there is no display here to open one on); one
// naming glibc's gets as far as the window.
TEST(Replays, OneRecordedWithAnotherRandomGeneratorIsRefusedBeforeTheWindow) {
  const std::string path = temporaryPath("generator.rpl");
  const struct {
    const char* generator;
    int status;
    const char* says;
  } cases[] = {{"msvcrt", 2,
                "it was recorded with another random generator, msvcrt's, and this program "
                "draws from glibc's"},
               {"glibc", 1, "xvfb-run"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generator);
    const std::string header =
        std::string("qe replay\nformat 2\nprogram 0.1.0\nengine 112\nseed 1\nrandom ") +
        c.generator + "\nframes\n";
    writeQuietReplay(path, 3, header.c_str());
    const ProgramRun run = runProgram(Program, {"--replay", path}, "");
    EXPECT_EQ(run.exitStatus, c.status) << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    if (c.status == 2) {
      EXPECT_EQ(run.errors.rfind("vorlane: cannot play the replay " + path + ": ", 0), 0u);
    }
  }
  std::remove(path.c_str());
}

// Games played by a person's keys at real speed (tests/replays/record-game.sh), each with the
// picture its last frame showed as it was played: a change to the game or the engine that
// makes them play out otherwise shows here.
TEST(Replays, RecordedGamesStillEndOnTheirPictures) {
  const std::string folder = VORLANE_RECORDED_GAMES;
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  for (const char* game : {"turnsAndShots", "gameOverAndAgain"}) {
    SCOPED_TRACE(game);
    const Picture expected = readPicture(folder + "/" + game + ".png");
    ASSERT_EQ(expected.width, 800);
    const Picture end =
        replayed(display.name(), folder + "/" + game + ".rpl", {"--unpaced"}, "recorded-end.png");
    ASSERT_EQ(end.width, 800);
    size_t differing = 0;
    for (size_t i = 0; i < end.rgb.size(); ++i) differing += end.rgb[i] != expected.rgb[i];
    EXPECT_EQ(differing, 0u) << "bytes of the picture differ";
  }
}

}  // namespace
