// The core on a platform like the browser's page, which has nothing to quit to and takes its
// options from its address: Esc there pauses and resumes, the pause sign and --help say so, and
// the help and refusals name the options as the address spells them. Also what the core tells
// the platform of a game being played. Against the stand-in platform.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/qe.h"
#include "support/fakePlatform.h"
#include "support/glRecorder.h"

namespace {

using engine::platform::Event;
using engine::platform::Key;
using engine::platform::OptionsFrom;

class Page : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
  }
};

long framesRun = 0;
int countFrame() {
  ++framesRun;
  return 0;
}
int runCountingLoop() {
  framesRun = 0;
  qeObjAddFnc(countFrame);
  return qeForever();
}

int run(std::vector<const char*> args) {
  args.insert(args.begin(), "vorlane");
  args.push_back(nullptr);
  return qeEntryPoint(static_cast<int>(args.size() - 1), const_cast<char**>(args.data()),
                      runCountingLoop, QeInterfaceVersion);
}

// Where the program can quit, Esc on the pause ends the run; where it cannot, Esc resumes, and
// the frames go on until the window closes.
TEST_F(Page, EscOnThePauseResumesWhereTheProgramCannotQuit) {
  const Event down = fakeplatform::keyDown(Key::Escape);
  const Event up = fakeplatform::keyUp(Key::Escape);
  const struct {
    bool canQuit;
    long lastPoll;  // the window closes after poll 20
    long frames;
  } cases[] = {
      {true, 4, 2},
      // Frames at polls 1 and 2, paused at 3, resumed at 4: frames again from 4 to 20.
      {false, 21, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.canQuit ? "can quit" : "cannot quit");
    engine::resetCore();
    fakeplatform::reset();
    auto& fake = fakeplatform::state();
    fake.canQuit = c.canQuit;
    fake.timeStepPerCall = 0.001;
    fake.eventsAtPoll = {{2, {down, up}}, {4, {down, up}}};
    fake.pumpsBeforeClose = 20;
    ASSERT_EQ(run({}), 0);
    EXPECT_EQ(fake.polls, c.lastPoll);
    EXPECT_EQ(framesRun, c.frames);
    EXPECT_FALSE(fake.soundPaused);
  }
}

// The sign read back from its strokes: each letter cell's segments, relative to the cell,
// against the desktop's sign, whose words are known, so that the letters are the desktop's own.
using Cell = std::vector<std::vector<long>>;

std::map<long, Cell> signCells(bool canQuit, double& advance) {
  engine::resetCore();
  fakeplatform::reset();
  glrec::clear();
  fakeplatform::state().canQuit = canQuit;
  qeWindowSize(800, 600);
  engine::runFrame(0.0);
  glrec::clear();
  engine::pause::drawPaused(800, 600, engine::pictureScale());
  // The text's lines are the vertices after its one glBegin(GL_LINES).
  const auto& calls = glrec::calls();
  size_t first = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "glBegin" && calls[i].args[0] == GL_LINES) first = i + 1;
  }
  std::vector<std::vector<double>> points;
  for (size_t i = first; i < calls.size() && calls[i].name == "glVertex2f"; ++i) {
    points.push_back(calls[i].args);
  }
  double left = points.empty() ? 0.0 : points[0][0];
  for (const auto& point : points) left = std::min(left, point[0]);
  advance = 15.0;  // five of the letters' grid units of three pixels at the game's own size
  std::map<long, Cell> cells;
  for (size_t i = 0; i + 1 < points.size(); i += 2) {
    const long cell =
        std::lround(std::floor((std::min(points[i][0], points[i + 1][0]) - left) / advance));
    const double x = left + static_cast<double>(cell) * advance;
    std::vector<long> segment;
    for (const auto& point : {points[i], points[i + 1]}) {
      segment.push_back(std::lround(point[0] - x));
      segment.push_back(std::lround(point[1]));
    }
    cells[cell].push_back(segment);
  }
  return cells;
}

std::string readSign(bool canQuit) {
  const std::string desktopWords = "P  RESUME    ESC  QUIT";
  double advance = 0.0;
  const std::map<long, Cell> desktop = signCells(true, advance);
  std::map<char, Cell> letters;
  for (const auto& [cell, strokes] : desktop)
    letters[desktopWords.at(static_cast<size_t>(cell))] = strokes;
  const std::map<long, Cell> cells = signCells(canQuit, advance);
  std::string read;
  for (const auto& [cell, strokes] : cells) {
    read.resize(static_cast<size_t>(cell), ' ');
    char found = '?';
    for (const auto& [name, shape] : letters) {
      if (shape == strokes) found = name;
    }
    read += found;
  }
  return read;
}

TEST_F(Page, ThePauseSignNamesTheKeysThatResumeWhereTheProgramCannotQuit) {
  EXPECT_EQ(readSign(true), "P  RESUME    ESC  QUIT");
  EXPECT_EQ(readSign(false), "P  ESC  RESUME");
}

// --help and a refusal as the platform takes its options: what each must say, and what it must
// not, there.
TEST_F(Page, HelpAndRefusalsSpeakOfWhereTheOptionsAreGiven) {
  const struct {
    bool canQuit;
    OptionsFrom from;
    std::vector<const char*> says;
    std::vector<const char*> never;
  } cases[] = {
      {true,
       OptionsFrom::CommandLine,
       {"usage: vorlane [options] Keys:",
        "Esc pause; quit when paused (Ctrl-C in the terminal quits at once)", "--seed N seed",
        "--mute start", "--replay FILE play", "(a minimised window draws none)",
        "by --frames or Esc (exit status 4 when it cannot be written)",
        "; exit status 0 at its end", "--fullscreen start",
        "--help, -h show the controls and the options, and exit", "with --replay: its frames"},
       {"?seed", "seed=", "address"}},
      {false,
       OptionsFrom::Address,
       {"page's address: ?seed=2&mute Keys:", "Esc pause, and resume Gamepad:", "seed=N seed",
        "mute start", "replay=FILE play", "frames=N stop after N frames drawn fixed-dt",
        "by frames=N mute", "help, h show the controls and the options version",
        "with replay=FILE: its frames"},
       {"--", "usage:", "Ctrl-C", "terminal", "minimised", "exit status", "quit", "fullscreen",
        "exit", "{", "}"}},
  };
  QeProgramInfo program;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.canQuit ? "a command line" : "an address");
    fakeplatform::state().canQuit = c.canQuit;
    fakeplatform::state().optionsFrom = c.from;
    program.name = "vorlane";
    // Read as words: the columns and the wrapping are another test's.
    std::string usage;
    for (const char letter : engine::usageText(program)) {
      const bool space = letter == ' ' || letter == '\n';
      if (!space || (!usage.empty() && usage.back() != ' ')) usage += space ? ' ' : letter;
    }
    for (const char* said : c.says)
      EXPECT_NE(usage.find(said), std::string::npos) << said << "\n" << usage;
    for (const char* unsaid : c.never)
      EXPECT_EQ(usage.find(unsaid), std::string::npos) << unsaid << "\n" << usage;
  }
}

TEST_F(Page, ARefusalNamesTheOptionsAsTheyWereGivenAndPointsToTheHelp) {
  QeProgramInfo program;
  program.name = "vorlane";
  const struct {
    std::vector<const char*> args;
    const char* commandLine;
    const char* address;
  } cases[] = {
      {{"--sed=2"},
       "vorlane: unknown option --sed (see vorlane --help)",
       "vorlane: unknown option sed (see ?help)"},
      {{"--mute=3"},
       "vorlane: --mute takes no value (see vorlane --help)",
       "vorlane: mute takes no value (see ?help)"},
      {{"--seed", "x"},
       "vorlane: --seed needs a whole number from 0 to 4294967295 (see vorlane --help)",
       "vorlane: seed=N needs a whole number from 0 to 4294967295 (see ?help)"},
      {{"--unpaced"},
       "vorlane: --unpaced needs --replay (see vorlane --help)",
       "vorlane: unpaced needs replay=FILE (see ?help)"},
      {{"-x"},
       "vorlane: unknown option -x (see vorlane --help)",
       "vorlane: unknown option x (see ?help)"},
      {{"--"},
       "vorlane: unknown option -- (see vorlane --help)",
       "vorlane: unknown option -- (see ?help)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    std::vector<const char*> argv = {"vorlane"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    engine::Options options;
    std::string error;
    ASSERT_EQ(engine::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error),
              engine::ParseResult::Error);
    fakeplatform::state().optionsFrom = OptionsFrom::CommandLine;
    EXPECT_EQ(engine::refusal(program, error), c.commandLine);
    fakeplatform::state().optionsFrom = OptionsFrom::Address;
    EXPECT_EQ(engine::refusal(program, error), c.address);
  }
}

// A game counts as played while its frames run unpaused and shown and a control was used
// within the last minute: not on a title nobody has touched, not paused, not hidden.
TEST_F(Page, TheGameCountsAsPlayedWhileItsFramesRunAndAControlWasUsedLately) {
  auto& fake = fakeplatform::state();
  fake.timeStepPerCall = 0.5;  // a few calls a turn: about two seconds a turn
  fake.eventsAtPoll = {
      {3, {fakeplatform::keyDown(Key::Space), fakeplatform::keyUp(Key::Space)}},
      {5, {fakeplatform::keyDown(Key::P), fakeplatform::keyUp(Key::P)}},
      {8, {fakeplatform::keyDown(Key::P), fakeplatform::keyUp(Key::P)}},
      {10, {{Event::Kind::WindowHidden}}},
      {12, {{Event::Kind::WindowShown}}},
  };
  fake.pumpsBeforeClose = 80;
  ASSERT_EQ(run({}), 0);
  // Played from Space, not while paused (begun after the frame of poll 5) or hidden, again
  // once shown, until a minute has gone by with nothing used; and the end says so too, when
  // still played.
  EXPECT_EQ(fake.playing, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(Page, AReplayPlayingCountsAsPlayed) {
  const char* record[] = {"vorlane", "--record", "game.rpl", "--fixed-dt",
                          "0.1",     "--frames", "5",        nullptr};
  ASSERT_EQ(qeEntryPoint(7, const_cast<char**>(record), runCountingLoop, QeInterfaceVersion), 0);
  EXPECT_TRUE(fakeplatform::state().playing.empty()) << "no control was used";
  const auto replay = fakeplatform::state().files;
  engine::resetCore();
  fakeplatform::reset();
  fakeplatform::state().files = replay;
  ASSERT_EQ(run({"--replay", "game.rpl", "--unpaced"}), 0);
  EXPECT_EQ(fakeplatform::state().playing, (std::vector<bool>{true, false}));
}

}  // namespace
