// The real program, end to end, on a virtual display: start-up, the command line, the
// screenshot, and the ways a player ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/programRunner.h"

namespace {

const std::string Program = VORLANE_PROGRAM;
const std::string WindowTitle = "Vorlane Homage - by Quillon";

int countLines(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Program, RunsFramesAndWritesAScreenshotOfTheWindow) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  std::string shot = temporaryPath("title.png");
  ProgramRun run = runProgram(Program, {"--frames", "120", "--screenshot", shot}, display.name());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors.find("still live"), std::string::npos) << run.errors;
  Picture picture = readPicture(shot);
  std::remove(shot.c_str());
  ASSERT_EQ(picture.width, 800);
  ASSERT_EQ(picture.height, 600);
  // The title screen is drawn over a black clear.
  const unsigned char* corner = picture.at(2, 597);
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
}

// A sound device that refuses to open (here SDL's disk driver, told to write into a folder
// that does not exist) costs one line; the sounds still load and the game plays silently.
TEST(Program, WithARefusedSoundDeviceItSaysSoOnceAndPlaysSilently) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  std::string shot = temporaryPath("refused-device.png");
  ProgramRun run = runProgram(
      Program,
      {"--fixed-dt", "0.1", "--press", "3:start,5:fire", "--frames", "40", "--screenshot", shot},
      display.name(),
      {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/nonexistent-folder/vorlane-sound.raw"});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(countLines(run.errors, "audio: no sound device"), 1) << run.errors;
  EXPECT_EQ(countLines(run.errors, "\n"), 1) << run.errors;
  Picture picture = readPicture(shot);
  std::remove(shot.c_str());
  EXPECT_EQ(picture.width, 800);
}

TEST(Program, RefusesABadCommandLineWithStatusTwo) {
  ProgramRun run = runProgram(Program, {"--bogus"}, "");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.errors.find("unknown option --bogus"), std::string::npos) << run.errors;
  ProgramRun malformed = runProgram(Program, {"--frames", "ten"}, "");
  EXPECT_EQ(malformed.exitStatus, 2);
}

TEST(Program, HelpAndVersionNeedNoDisplay) {
  ProgramRun help = runProgram(Program, {"--help"}, "");
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.output.find("--screenshot"), std::string::npos);
  ProgramRun version = runProgram(Program, {"--version"}, "");
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_NE(version.output.find("Vorlane Homage"), std::string::npos);
}

TEST(Program, WithoutADisplayItSaysSoInOneLineAndFails) {
  ProgramRun run = runProgram(Program, {"--frames", "5"}, "");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_EQ(countLines(run.errors, "\n"), 1) << run.errors;
  EXPECT_NE(run.errors.find("xvfb-run"), std::string::npos) << run.errors;
}

// The build makes every sound, and the program loads them all.
TEST(Program, LoadsEverySound) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  ProgramRun run = runProgram(Program, {"--frames", "3"}, display.name());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(countLines(run.errors, "qeSndNew"), 0) << run.errors;
  EXPECT_EQ(run.errors.find("stop all failed"), std::string::npos);
}

// A copy of the program whose snd/ lacks one file reports that file, once, and plays on.
TEST(Program, ReportsAMissingSoundOnceAndRunsOn) {
  namespace fs = std::filesystem;
  fs::path built = fs::path(Program).parent_path().parent_path();
  fs::path copy = temporaryPath("missing-sound");
  fs::remove_all(copy);
  fs::create_directories(copy / "bin");
  fs::create_directories(copy / "snd");
  fs::copy(built / "img", copy / "img", fs::copy_options::recursive);
  fs::copy_file(Program, copy / "bin" / "vorlane");
  for (const auto& sound : fs::directory_iterator(built / "snd")) {
    if (sound.path().filename() != "vorlaneExplode.wav") {
      fs::copy_file(sound.path(), copy / "snd" / sound.path().filename());
    }
  }
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  ProgramRun run =
      runProgram((copy / "bin" / "vorlane").string(), {"--frames", "3"}, display.name());
  fs::remove_all(copy);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(countLines(run.errors, "qeSndNew"), 1) << run.errors;
  EXPECT_EQ(countLines(run.errors, "** qeSndNew() explode failed"), 1) << run.errors;
}

enum class Screen { Title, Play, GameOver };

struct EndingCase {
  const char* name;
  Screen screen;
  std::vector<std::string> reach;  // arguments that take the game to the screen
  bool escape;                     // else the window is closed
};

// Names the case in test listings rather than dumping its bytes.
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

int whiteIn(const Picture& picture, int x0, int y0, int x1, int y1) {
  int white = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) white += picture.at(x, y)[0] > 200 ? 1 : 0;
  }
  return white;
}

// Tells the screens apart by what only each draws: the title's big name without the HUD's
// frame, the HUD's frame along the bottom edge, and the big GAME OVER text over it.
bool shows(const Picture& picture, Screen screen) {
  if (picture.width != 800 || picture.height != 600) return false;
  const unsigned char* strip = picture.at(400, 598);
  const bool hud = strip[0] == 17 && strip[1] == 17 && strip[2] == 17;
  const bool over = whiteIn(picture, 60, 120, 740, 240) > 8000;
  switch (screen) {
    case Screen::Title:
      return !hud && whiteIn(picture, 120, 30, 700, 250) > 2000;
    case Screen::Play:
      return hud && !over;
    case Screen::GameOver:
      return hud && over;
  }
  return false;
}

bool waitForScreen(const std::string& display, unsigned long window, Screen screen,
                   double timeoutSeconds) {
  for (; timeoutSeconds > 0; timeoutSeconds -= 0.1) {
    if (shows(grabWindow(display, window), screen)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The screen dimmed under the pause, the window still there.
bool waitForPause(const std::string& display, unsigned long window, Screen screen,
                  double timeoutSeconds) {
  for (; timeoutSeconds > 0; timeoutSeconds -= 0.1) {
    const Picture picture = grabWindow(display, window);
    if (picture.width == 800 && !shows(picture, screen)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

const std::vector<std::string> ToPlay = {"--press", "5:start"};
// Thrust held from the start flies every ship into the rocks: with seed 21 in steps of 1/4 s
// the game is over within 125 frames, and stays on that screen with no --frames.
const std::vector<std::string> ToGameOver = {"--fixed-dt", "0.25",    "--seed",
                                             "21",         "--press", "4:start,6:thrust:100000"};

class Ending : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Ending, EndsWithStatusZeroAndNoLeakLine) {
  const EndingCase& c = GetParam();
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  std::string shot = temporaryPath(std::string("ending-") + c.name + ".png");
  std::vector<std::string> args = c.reach;
  args.insert(args.end(), {"--screenshot", shot});
  RunningProgram game(Program, args, display.name());
  unsigned long window = findWindow(display.name(), WindowTitle, 20.0);
  ASSERT_NE(window, 0u) << "the window never appeared";
  ASSERT_TRUE(waitForScreen(display.name(), window, c.screen, 60.0)) << "the screen never showed";
  if (c.escape) {
    // One Esc only pauses: the screen dims and the program runs on; Esc on the pause quits.
    ASSERT_TRUE(pressKey(display.name(), window, "Escape"));
    ASSERT_TRUE(waitForPause(display.name(), window, c.screen, 20.0)) << "Esc did not pause";
    ASSERT_TRUE(pressKey(display.name(), window, "Escape"));
  } else {
    ASSERT_TRUE(closeWindow(display.name(), window));
  }
  ProgramRun run = game.wait(20.0);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors.find("still live"), std::string::npos) << run.errors;
  // The last frame drawn is kept, whichever way the run ended: the screen it ended in, not
  // the paused picture over it.
  Picture picture = readPicture(shot);
  std::remove(shot.c_str());
  EXPECT_TRUE(shows(picture, c.screen));
}

// A tap of Space, its press and release sent together so that both come in one read of the
// events, starts a game; R tapped the same way takes it back to the title. Round after round,
// so one lucky read between the two cannot pass it.
TEST(Program, AQuickTapStartsAGameAndAnotherResetsIt) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  RunningProgram game(Program, {}, display.name());
  const unsigned long window = findWindow(display.name(), WindowTitle, 20.0);
  ASSERT_NE(window, 0u) << "the window never appeared";
  ASSERT_TRUE(waitForScreen(display.name(), window, Screen::Title, 60.0));
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(tapKey(display.name(), window, "space"));
    ASSERT_TRUE(waitForScreen(display.name(), window, Screen::Play, 30.0)) << "Space was lost";
    ASSERT_TRUE(tapKey(display.name(), window, "r"));
    ASSERT_TRUE(waitForScreen(display.name(), window, Screen::Title, 30.0)) << "R was lost";
  }
  ASSERT_TRUE(closeWindow(display.name(), window));
  EXPECT_EQ(game.wait(20.0).exitStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Player, Ending,
    ::testing::Values(EndingCase{"TitleEscape", Screen::Title, {}, true},
                      EndingCase{"TitleClose", Screen::Title, {}, false},
                      EndingCase{"PlayEscape", Screen::Play, ToPlay, true},
                      EndingCase{"PlayClose", Screen::Play, ToPlay, false},
                      EndingCase{"GameOverEscape", Screen::GameOver, ToGameOver, true},
                      EndingCase{"GameOverClose", Screen::GameOver, ToGameOver, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
