// The real program through a whole scripted game, watched from outside: under valgrind's
// memcheck, and with each of its allocations failing in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/programRunner.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORLANE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLANE_UNDER_ASAN 1
#endif
#endif

namespace {

const std::string Program = VORLANE_PROGRAM;
const std::string Valgrind = VORLANE_VALGRIND;
const std::string Gdb = VORLANE_GDB;
const std::string Suppressions = VORLANE_VALGRIND_SUPPRESSIONS;

// Thrust held from the start flies every ship down the middle column into the rocks: with
// seed 21 in steps of 1/4 s the game is over by frame 123. Start at 126 begins a new game,
// whose two shots are still in flight at the end, so that no object of it goes unseen.
const std::string Presses = "4:start,6:thrust:100000,126:start,130:fire,132:fire";
const std::vector<std::string> ScriptedGame = {"--fixed-dt", "0.25",    "--seed",
                                               "21",         "--press", Presses};
constexpr int GameOverShownFrame = 125;
constexpr int ScriptFrames = 134;

std::vector<std::string> scriptedGame(int frames, const std::string& screenshot) {
  std::vector<std::string> args = ScriptedGame;
  args.insert(args.end(), {"--frames", std::to_string(frames), "--screenshot", screenshot});
  return args;
}

int whiteIn(const Picture& picture, int x0, int y0, int x1, int y1) {
  int white = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) white += picture.at(x, y)[0] > 200 ? 1 : 0;
  }
  return white;
}

// The big GAME OVER text fills this band; rocks alone never whiten a tenth of it.
bool showsGameOver(const Picture& picture) {
  return picture.width == 800 && whiteIn(picture, 60, 120, 740, 240) > 8000;
}

// The play screen's HUD frames the playfield down to the window's bottom edge.
bool showsHud(const Picture& picture) {
  if (picture.width != 800 || picture.height != 600) return false;
  const unsigned char* strip = picture.at(400, 598);
  return strip[0] == 17 && strip[1] == 17 && strip[2] == 17;
}

Picture takeScreenshot(const std::string& path) {
  Picture picture = readPicture(path);
  std::remove(path.c_str());
  return picture;
}

TEST(Reliability, MemcheckFindsNoErrorAndNoLeakOfOursThroughAWholeGame) {
#ifdef VORLANE_UNDER_ASAN
  GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
#endif
  ASSERT_NE(Valgrind, "") << "valgrind is not installed (scripts/install-deps.sh installs it)";
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  // Without valgrind first, to know the script still reaches the game-over screen.
  std::string overShot = temporaryPath("memcheck-over.png");
  ProgramRun plain =
      runProgram(Program, scriptedGame(GameOverShownFrame, overShot), display.name());
  ASSERT_EQ(plain.exitStatus, 0) << plain.errors;
  ASSERT_TRUE(showsGameOver(takeScreenshot(overShot))) << "the script no longer ends a game";

  std::string endShot = temporaryPath("memcheck-end.png");
  std::vector<std::string> args = {
      "--error-exitcode=99", "--leak-check=full", "--show-leak-kinds=definite,indirect",
      "--errors-for-leak-kinds=definite,indirect",
      // Mesa's driver is unloaded before the leak check: keep its frames' names to match.
      "--keep-debuginfo=yes", "--suppressions=" + Suppressions, "--num-callers=40", Program};
  for (const std::string& a : scriptedGame(ScriptFrames, endShot)) args.push_back(a);
  ProgramRun run = runProgram(Valgrind, args, display.name());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors.find("still live"), std::string::npos) << run.errors;
  Picture end = takeScreenshot(endShot);
  EXPECT_TRUE(showsHud(end) && !showsGameOver(end)) << "the run did not end in a new game";
}

// The number of allocations the scripted game makes through qe::operator new, counted with
// a breakpoint: the failures cannot tell it, since some of them leave the last frame as it was.
long countAllocations(const std::string& display) {
  std::vector<std::string> args = {"-nx", "-batch"};
  for (const char* command :
       {"break qe::operator new", "ignore 1 1000000000", "run", "info breakpoints"}) {
    args.insert(args.end(), {"-ex", command});
  }
  args.insert(args.end(), {"--args", Program});
  for (const std::string& a : scriptedGame(ScriptFrames, temporaryPath("counted.png"))) {
    args.push_back(a);
  }
  ProgramRun run = runProgram(Gdb, args, display);
  std::remove(temporaryPath("counted.png").c_str());
  const std::string hit = "breakpoint already hit ";
  size_t at = run.output.find(hit);
  if (run.output.find("exited normally") == std::string::npos || at == std::string::npos) {
    ADD_FAILURE() << "gdb could not count the allocations:\n" << run.output << run.errors;
    return 0;
  }
  return std::atol(run.output.c_str() + at + hit.size());
}

struct FailedRun {
  long failing = 0;  // the allocation made to fail; 0 for none
  ProgramRun run;
  Picture last;
};

TEST(Reliability, EachAllocationFailingInTurnEndsTheGameCleanly) {
  ASSERT_NE(Gdb, "") << "gdb is not installed (scripts/install-deps.sh installs it)";
  // A display each: a window wholly covered by another stops drawing, and so would wait.
  const size_t parallel = std::clamp(std::thread::hardware_concurrency(), 2u, 6u);
  std::vector<std::unique_ptr<VirtualDisplay>> displays;
  for (size_t i = 0; i < parallel; ++i) {
    displays.push_back(std::make_unique<VirtualDisplay>());
    ASSERT_TRUE(displays.back()->ok());
  }
  const long allocations = countAllocations(displays[0]->name());
  ASSERT_GT(allocations, 0);

  // Every allocation in turn, the unfailed run, and one past the last, which must be the same.
  std::vector<long> failing = {0};
  for (long n = 1; n <= allocations + 1; ++n) failing.push_back(n);
  std::vector<FailedRun> runs;
  for (size_t first = 0; first < failing.size(); first += parallel) {
    std::vector<std::unique_ptr<RunningProgram>> batch;
    std::vector<std::string> shots;
    for (size_t i = first; i < std::min(failing.size(), first + parallel); ++i) {
      shots.push_back(temporaryPath("fail-alloc-" + std::to_string(failing[i]) + ".png"));
      std::vector<std::string> args = scriptedGame(ScriptFrames, shots.back());
      if (failing[i] > 0) args.insert(args.end(), {"--fail-alloc", std::to_string(failing[i])});
      batch.push_back(std::make_unique<RunningProgram>(Program, args, displays[i - first]->name()));
    }
    for (size_t i = 0; i < batch.size(); ++i) {
      ProgramRun run = batch[i]->wait(120.0);
      runs.push_back({failing[first + i], run, takeScreenshot(shots[i])});
    }
  }

  const FailedRun& unfailed = runs.front();
  ASSERT_EQ(unfailed.run.exitStatus, 0) << unfailed.run.errors;
  ASSERT_EQ(unfailed.last.width, 800);
  for (const FailedRun& r : runs) {
    EXPECT_EQ(r.run.exitStatus, 0) << "--fail-alloc " << r.failing << "\n" << r.run.errors;
    EXPECT_EQ(r.run.errors.find("still live"), std::string::npos)
        << "--fail-alloc " << r.failing << "\n"
        << r.run.errors;
    EXPECT_EQ(r.last.width, 800) << "--fail-alloc " << r.failing << " drew no last frame";
  }
  const FailedRun& beyond = runs.back();
  EXPECT_EQ(beyond.run.errors, unfailed.run.errors) << "an allocation after the counted ones";
  EXPECT_TRUE(beyond.last.rgb == unfailed.last.rgb) << "an allocation after the counted ones";
}

}  // namespace
