// The real program, end to end, on a virtual display: start-up, the command line, the
// screenshot, and the ways a player ends it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/program_runner.h"

namespace {

// Runs the built executable as a child process and judges it by its exit status, its captured
// output and the picture it saves. Tests that need a window start their own VirtualDisplay and
// pass on its name, while an empty name means running without a display. Runs that end by
// themselves go through runProgram; Ending holds a RunningProgram instead, so that it can act on
// the window before waiting for the exit.
const std::string Program = VORLANE_PROGRAM;
const std::string Title = "Vorlane Homage - by Quillon";

int countLines(const std::string& text, const std::string& needle) {
  int count = 0;
  // The search resumes one character past each match, so overlapping matches count too: "aa" is
  // found twice in "aaa". With "\n" as needle, a last line without a newline is not counted.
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
  // Removed before the assertions, since a failing ASSERT leaves the test at once and would leave
  // the file behind.
  std::remove(shot.c_str());
  // The size must hold before the pixel at row 597 is read, hence ASSERT and not EXPECT.
  ASSERT_EQ(picture.width, 800);
  ASSERT_EQ(picture.height, 600);
  // The title screen is drawn over a black clear.
  const unsigned char* corner = picture.at(2, 597);
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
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

// The sound files are not made yet: every one of them is reported, once, and the game runs.
TEST(Program, ReportsEachMissingSoundAndRunsOn) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  ProgramRun run = runProgram(Program, {"--frames", "3"}, display.name());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  for (const char* name : {"fire", "explode", "spawn", "die", "gamestart", "gameover", "music"}) {
    // For "fire" the text sought is "** qeSndNew() fire failed"; a count of 0 means a silent
    // failure, 2 a repeated report.
    EXPECT_EQ(countLines(run.errors, std::string("** qeSndNew() ") + name + " failed"), 1)
        << run.errors;
  }
  EXPECT_EQ(run.errors.find("stop all failed"), std::string::npos);
}

class Ending : public ::testing::TestWithParam<const char*> {};

TEST_P(Ending, EndsWithStatusZeroAndNoLeakLine) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  // The parameter in the name, as in ending-escape.png, keeps the two cases from sharing a file.
  std::string shot = temporaryPath(std::string("ending-") + GetParam() + ".png");
  RunningProgram game(Program, {"--screenshot", shot}, display.name());
  unsigned long window = findWindow(display.name(), Title, 20.0);
  ASSERT_NE(window, 0u) << "the window never appeared";
  ASSERT_TRUE(waitForDrawing(display.name(), 60.0)) << "the title was never drawn";
  // Made a std::string so that == compares the text, not the pointers.
  std::string how = GetParam();
  if (how == "escape") {
    ASSERT_TRUE(pressKey(display.name(), window, "Escape"));
  } else {
    ASSERT_TRUE(closeWindow(display.name(), window));
  }
  // The exit must come before the picture is read, as the last frame is only settled then.
  ProgramRun run = game.wait(20.0);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors.find("still live"), std::string::npos) << run.errors;
  // The last frame drawn is kept, whichever way the run ended.
  Picture picture = readPicture(shot);
  std::remove(shot.c_str());
  EXPECT_EQ(picture.width, 800);
}

// The parameters double as test name suffixes, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Player, Ending, ::testing::Values("escape", "close"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
