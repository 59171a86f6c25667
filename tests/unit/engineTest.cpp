// The engine core's own parts: options, buttons, the formatter, allocation accounting,
// cameras and the loop, run against the stand-in platform.
#include "engine/core/engine.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/signs.h"
#include "engine/qe.h"
#include "support/fakePlatform.h"
#include "support/glRecorder.h"

namespace {

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
  }
};

engine::ParseResult parse(std::vector<const char*> args, engine::Options& options,
                          std::string& error) {
  args.insert(args.begin(), "vorlane");
  return engine::parseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST_F(Engine, ParsesEveryOptionInBothForms) {
  engine::Options options;
  std::string error;
  ASSERT_EQ(parse({"--frames", "120", "--fixed-dt=0.0166667", "--seed", "4294967295", "--press",
                   "10:start,20:fire:3", "--screenshot", "out.png", "--fail-alloc=7"},
                  options, error),
            engine::ParseResult::Run)
      << error;
  EXPECT_EQ(options.frames, 120);
  EXPECT_DOUBLE_EQ(options.fixedDt, 0.0166667);
  EXPECT_TRUE(options.seedGiven);
  EXPECT_EQ(options.seed, 4294967295u);
  ASSERT_EQ(options.presses.size(), 2u);
  EXPECT_EQ(options.presses[0].frame, 10);
  EXPECT_EQ(options.presses[0].button, QeButtonStart);
  EXPECT_EQ(options.presses[0].length, 1);
  EXPECT_EQ(options.presses[1].button, QeButtonFire);
  EXPECT_EQ(options.presses[1].length, 3);
  EXPECT_EQ(options.screenshot, "out.png");
  EXPECT_EQ(options.failAlloc, 7);
  EXPECT_FALSE(options.fullScreen);
  ASSERT_EQ(parse({"--fullscreen", "--frames=2"}, options, error), engine::ParseResult::Run);
  EXPECT_TRUE(options.fullScreen);
  EXPECT_EQ(options.frames, 2);
  EXPECT_EQ(parse({"--help"}, options, error), engine::ParseResult::Exit);
  EXPECT_EQ(parse({"--version"}, options, error), engine::ParseResult::Exit);
}

TEST_F(Engine, RefusesUnknownAndMalformedOptions) {
  const std::vector<std::vector<const char*>> bad = {
      {"--bogus"},
      {"stray"},
      {"--frames"},
      {"--frames", "0"},
      {"--frames", "12x"},
      {"--frames", "-3"},
      {"--frames", ""},
      {"--frames", "99999999999999999999999"},
      {"--fixed-dt", "0"},
      {"--fixed-dt", "nan"},
      {"--fixed-dt", "inf"},
      {"--fixed-dt", "-0.1"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--press", "10"},
      {"--press", "10:jump"},
      {"--press", "0:fire"},
      {"--press", "10:fire:0"},
      {"--press", "10:fire,"},
      {"--press", "x:fire"},
      {"--screenshot", ""},
      {"--fail-alloc", "0"},
      {"--help=yes"},
      {"--fullscreen=yes"},
      {"--full-screen"},
      {"--record", ""},
      {"--replay"},
      {"--replay", "a.rpl", "--seed", "1"},
      {"--replay", "a.rpl", "--press", "1:fire"},
      {"--replay", "a.rpl", "--fixed-dt", "0.1"},
      {"--record", "b.rpl", "--replay", "a.rpl"},
      {"--unpaced"},
      {"--then-play"},
      {"--unpaced=yes", "--replay", "a.rpl"},
  };
  for (const auto& args : bad) {
    engine::Options options;
    std::string error;
    std::string shown;
    for (const char* arg : args) shown += std::string(arg) + " ";
    EXPECT_EQ(parse(args, options, error), engine::ParseResult::Error) << shown;
    EXPECT_FALSE(error.empty()) << shown;
  }
}

// The engine knows no game: --help and --version speak of the program the game described.
// --help lists the controls' table and the options' table, every line within a terminal.
TEST_F(Engine, HelpSpeaksOfTheProgramAndListsTheControlsAndOptions) {
  QeProgramInfo program;
  program.name = "rocks";
  program.fullName = "Rocks Deluxe";
  const std::string usage = engine::usageText(program);
  EXPECT_EQ(usage.rfind("usage: rocks [options]\n\nKeys:\n  Up ", 0), 0u) << usage;
  for (const char* line :
       {"\n  P, Pause  pause, and resume\n", "\n\nGamepad:\n  stick left, d-pad left ",
        "\n\nOptions:\n  --frames N ", "\n  --screenshot FILE   write ",
        "\n  --fullscreen        start in full screen", "\n  --help, -h          show "}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line << " in\n" << usage;
  }
  size_t begin = 0;
  for (size_t end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', begin)) {
    EXPECT_LE(end - begin, 79u) << usage.substr(begin, end - begin);
    begin = end + 1;
  }
  EXPECT_EQ(engine::usageText(QeProgramInfo{}).rfind("usage: game [options]\n\nKeys:\n", 0), 0u);
}

// Where the program is typed by its file's name (vorlane.exe), the help and a refusal say so;
// the messages still begin with its name.
TEST_F(Engine, HelpAndARefusalNameTheCommandAsItsReaderTypesIt) {
  QeProgramInfo program;
  program.name = "rocks";
  EXPECT_EQ(engine::usageText(program, "rocks.exe").rfind("usage: rocks.exe [options]\n\n", 0), 0u);
  EXPECT_EQ(engine::refusal(program, "unknown option --bogus", "rocks.exe"),
            "rocks: unknown option --bogus (see rocks.exe --help)");
  EXPECT_EQ(engine::refusal(program, "unknown option --bogus"),
            "rocks: unknown option --bogus (see rocks --help)");
}

// Lines broken at spaces alone, so that an option is never split after its dashes.
TEST(BrokenLines, BreakAtSpacesWithinTheWidth) {
  const struct {
    const char* text;
    size_t width;
    const char* hang;
    const char* broken;
  } cases[] = {
      {"see rocks.exe --help", 13, "", "see rocks.exe\n--help"},
      {"see rocks.exe --help", 20, "", "see rocks.exe --help"},
      {"a b c d e", 3, "  ", "a b\n  c\n  d\n  e"},
      {"a --very-long-option b", 5, "", "a\n--very-long-option\nb"},
      {"one\n\ntwo three\n", 5, "", "one\n\ntwo\nthree\n"},
      {"", 5, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::brokenLines(c.text, c.width, c.hang), c.broken) << c.text;
  }
}

// Without a console (a Windows program started from Explorer), --help and a refusal are a
// message box's: a few lines no wider than a box is, whatever the error says, every option
// whole on its line; what the program is, its keys, and where the whole help is.
TEST_F(Engine, AMessageBoxSaysTheHelpAndARefusalInAFewShortLines) {
  QeProgramInfo program;
  program.name = "rocks";
  program.fullName = "Rocks Deluxe";
  program.version = "1.2";
  const engine::BoxWords words = {"Steer a ship and shoot the rocks before they hit you",
                                  "rocks.exe", "README.txt"};
  const std::string help = engine::boxHelp(program, words);
  EXPECT_EQ(help.rfind("Rocks Deluxe 1.2\nSteer a ship and shoot the rocks before\nthey hit you.\n"
                       "\nKeys:\nUp: fire\nDown: accelerate (thrust)\n",
                       0),
            0u)
      << help;
  const std::string longError =
      "--record and --screenshot name the same file (C:\\Users\\a player\\Saved Games\\a "
      "game.rpl and C:\\Users\\a player\\Saved Games\\A GAME.RPL)";
  const struct {
    const char* name;
    std::string text;
    size_t mostLines;
    std::vector<std::string> says;
  } boxes[] = {
      {"help", help, 25, {"P, Pause: pause, and resume\n", "rocks.exe --help", "README.txt"}},
      {"refusal",
       engine::boxRefusal(program, "unknown option --bogus", words),
       5,
       {"rocks: unknown option --bogus\n", "rocks.exe --help", "README.txt"}},
      {"long refusal",
       engine::boxRefusal(program, longError, words),
       9,
       {"rocks: --record and --screenshot name", "rocks.exe --help"}},
  };
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t end = 0; end != std::string::npos; begin = end + 1) {
      end = box.text.find('\n', begin);
      lines.push_back(box.text.substr(begin, end == std::string::npos ? end : end - begin));
    }
    EXPECT_LE(lines.size(), box.mostLines) << box.text;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), engine::BoxWidth) << line;
      EXPECT_FALSE(!line.empty() && line.back() == '-') << "a line ending in a dash: " << line;
    }
    for (const std::string& said : box.says) {
      EXPECT_NE(box.text.find(said), std::string::npos) << said << " in\n" << box.text;
    }
  }
}

TEST_F(Engine, BadCommandLineExitsWithTwoBeforeOpeningAWindow) {
  const char* argv[] = {"vorlane", "--bogus", nullptr};
  EXPECT_EQ(qeEntryPoint(
                2, const_cast<char**>(argv), [] { return 0; }, QeInterfaceVersion),
            2);
  EXPECT_FALSE(fakeplatform::state().started);
  const char* help[] = {"vorlane", "--help", nullptr};
  EXPECT_EQ(qeEntryPoint(
                2, const_cast<char**>(help), [] { return 9; }, QeInterfaceVersion),
            0);
}

TEST_F(Engine, RefusesAGameBuiltForAnotherInterface) {
  const char* argv[] = {"vorlane", nullptr};
  EXPECT_EQ(qeEntryPoint(
                1, const_cast<char**>(argv), [] { return 0; }, 111),
            3);
  EXPECT_FALSE(fakeplatform::state().started);
}

TEST_F(Engine, ButtonCountersAreOddWhileHeldAndMergeTheirSources) {
  using engine::ButtonSource;
  unsigned start = qeInpButton(QeButtonFire);
  EXPECT_EQ(start % 2, 0u);
  engine::input::setHeld(QeButtonFire, ButtonSource::Keyboard, true);
  engine::input::setHeld(QeButtonFire, ButtonSource::Keyboard, true);  // auto-repeat
  EXPECT_EQ(qeInpButton(QeButtonFire), start + 1);
  engine::input::setHeld(QeButtonFire, ButtonSource::Script, true);
  engine::input::setHeld(QeButtonFire, ButtonSource::Keyboard, false);
  EXPECT_EQ(qeInpButton(QeButtonFire), start + 1) << "still held by the script";
  engine::input::releaseAll(ButtonSource::Script);
  EXPECT_EQ(qeInpButton(QeButtonFire), start + 2);
  engine::input::setHeld(99, ButtonSource::Keyboard, true);
  EXPECT_EQ(qeInpButton(99), 0u);
  EXPECT_EQ(qeInpButton(-1), 0u);
}

TEST_F(Engine, PressScriptHoldsButtonsForTheirFrames) {
  engine::Options& options = engine::options();
  options.presses = {{2, QeButtonStart, 1}, {3, QeButtonFire, 2}, {4, QeButtonFire, 1}};
  std::vector<unsigned> start, fire;
  for (long frame = 1; frame <= 6; ++frame) {
    engine::input::applyScript(frame);
    start.push_back(qeInpButton(QeButtonStart) % 2);
    fire.push_back(qeInpButton(QeButtonFire) % 2);
  }
  EXPECT_EQ(start, (std::vector<unsigned>{0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(fire, (std::vector<unsigned>{0, 0, 1, 1, 0, 0}));
}

TEST_F(Engine, SzfmtIsBoundedAndAlwaysTerminated) {
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(szfmt(buffer, 16, "%s%d", "asteroid", 1234567), 15);
  EXPECT_STREQ(buffer, "asteroid1234567");
  EXPECT_EQ(szfmt(buffer, 16, "%s%d", "asteroid", 12345678), 16);
  EXPECT_STREQ(buffer, "asteroid1234567");
  char small[4] = {'a', 'b', 'c', 'd'};
  szfmt(small, 1, "%d", 5);
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(small[1], 'b');
  EXPECT_EQ(szfmt(nullptr, 16, "x"), 0);
}

TEST_F(Engine, LogLinesAreWholeLines) {
  qePrintf("** qeSndNew() %s failed\n", "fire");
  qePrintf("no newline %d", 3);
  EXPECT_EQ(fakeplatform::state().log,
            (std::vector<std::string>{"** qeSndNew() fire failed", "no newline 3"}));
}

struct Blob : qe {
  int value[4];
};

TEST_F(Engine, AllocationsAreCountedAndCanBeMadeToFail) {
  Blob* a = new Blob();
  engine::memory::failAllocation(2);
  Blob* b = new Blob();
  Blob* c = new Blob();  // the second from the call above
  Blob* d = new Blob();
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(engine::memory::liveAllocations(), 3);
  EXPECT_EQ(qefnCheckForCleanExit(), 3);
  EXPECT_EQ(fakeplatform::state().log.back(), "qe: 3 allocations still live at exit (a leak)");
  delete a;
  delete b;
  delete c;
  delete d;
  fakeplatform::state().log.clear();
  EXPECT_EQ(qefnCheckForCleanExit(), 0);
  EXPECT_TRUE(fakeplatform::state().log.empty());
}

TEST_F(Engine, FlatCamerasMapTheirUnitsAndTurnDepthOff) {
  qeWindowSize(800, 600);
  qefnSysCamBitmap();
  qefnSysCam2D();
  auto ortho = glrec::named("glOrtho");
  ASSERT_EQ(ortho.size(), 2u);
  EXPECT_EQ(ortho[0].args, (std::vector<double>{0, 800, 600, 0, -100, 100}));
  EXPECT_EQ(ortho[1].args, (std::vector<double>{0, 1, 1, 0, -100, 100}));
  auto disabled = glrec::named("glDisable");
  ASSERT_EQ(disabled.size(), 2u);
  EXPECT_EQ(disabled[0].args[0], GL_DEPTH_TEST);
}

TEST_F(Engine, LookAtBuildsTheViewThatCarriesTheEyeToTheOrigin) {
  const float eye[3] = {0, 100, 0}, target[3] = {0, 0, 0}, up[3] = {0, 0, -1};
  float view[12];
  ASSERT_EQ(qeCamLookAtM12f(view, eye, target, up), 0);
  // x stays x, the up direction (0, 0, -1) becomes +y, the eye looks down -z.
  auto apply = [&](float x, float y, float z, int row) {
    return view[row] + view[3 + row] * x + view[6 + row] * y + view[9 + row] * z;
  };
  const float expected[][6] = {
      {0, 100, 0, 0, 0, 0},   // the eye goes to the origin
      {0, 0, 0, 0, 0, -100},  // the target lies straight ahead
      {0, 100, -1, 0, 1, 0},  // up from the eye is +y
      {1, 100, 0, 1, 0, 0},   // side
  };
  for (const auto& c : expected) {
    for (int row = 0; row < 3; ++row) {
      EXPECT_NEAR(apply(c[0], c[1], c[2], row), c[3 + row], 1e-4)
          << c[0] << "," << c[1] << "," << c[2];
    }
  }
}

TEST_F(Engine, PlacementsGoToGLAsColumnMajorMatrices) {
  const float m12[12] = {10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  qeGLM12f(m12);
  auto call = glrec::named("glMultMatrixf");
  ASSERT_EQ(call.size(), 1u);
  EXPECT_EQ(call[0].args, (std::vector<double>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 20, 30, 1}));
}

TEST_F(Engine, DrawFacesDrawsEachFaceAsOnePolygon) {
  const float vertices[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const int faces[] = {3, 0, 1, 2, 4, 3, 2, 1, 0};
  qeDrawFaces(vertices, faces, 2);
  EXPECT_EQ(glrec::names(),
            (std::vector<std::string>{"glBegin", "glVertex3fv", "glVertex3fv", "glVertex3fv",
                                      "glEnd", "glBegin", "glVertex3fv", "glVertex3fv",
                                      "glVertex3fv", "glVertex3fv", "glEnd"}));
  EXPECT_EQ(glrec::named("glVertex3fv")[3].args, (std::vector<double>{0, 1, 0}));
}

int frames = 0;
int countFrame() {
  ++frames;
  return 0;
}

int runLoop() {
  qeObjAddFnc(countFrame);
  return qeForever();
}

TEST_F(Engine, LoopRunsFixedStepsAndWritesTheLastFrame) {
  frames = 0;
  const char* argv[] = {"vorlane",      "--frames", "3",      "--fixed-dt", "0.25",
                        "--screenshot", "s.png",    "--seed", "5",          nullptr};
  EXPECT_EQ(qeEntryPoint(9, const_cast<char**>(argv), runLoop, QeInterfaceVersion), 0);
  EXPECT_EQ(frames, 3);
  EXPECT_DOUBLE_EQ(qeTimeFrame(), 0.75);
  auto& fake = fakeplatform::state();
  EXPECT_EQ(fake.presented, 3);
  EXPECT_EQ(fake.screenshots, std::vector<std::string>{"s.png of frame 3"});
  EXPECT_TRUE(fake.sleeps.empty()) << "a fixed step runs unpaced";
  EXPECT_FALSE(fake.fullScreen) << "a window unless asked";
  EXPECT_EQ(glrec::count("glClear"), 3u);
  // The seed went in before the first frame and nothing drew from it since.
  int next = std::rand();
  std::srand(5);
  EXPECT_EQ(next, std::rand());
}

TEST_F(Engine, FullScreenOptionOpensTheWindowFullScreen) {
  frames = 0;
  const char* argv[] = {"vorlane", "--fullscreen", "--frames", "1", "--fixed-dt", "0.1", nullptr};
  EXPECT_EQ(qeEntryPoint(6, const_cast<char**>(argv), runLoop, QeInterfaceVersion), 0);
  EXPECT_TRUE(fakeplatform::state().fullScreen);
  EXPECT_EQ(frames, 1);
}

TEST_F(Engine, LoopEndsWhenTheWindowClosesAndPacesRealTime) {
  frames = 0;
  auto& fake = fakeplatform::state();
  fake.pumpsBeforeClose = 4;
  fake.timeStepPerCall = 0.001;
  const char* argv[] = {"vorlane", "--screenshot", "s.png", nullptr};
  EXPECT_EQ(qeEntryPoint(3, const_cast<char**>(argv), runLoop, QeInterfaceVersion), 0);
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(fake.screenshots, std::vector<std::string>{"s.png of frame 4"});
  ASSERT_EQ(fake.sleeps.size(), 4u);
  for (size_t i = 1; i < fake.sleeps.size(); ++i) {
    EXPECT_NEAR(fake.sleeps[i] - fake.sleeps[i - 1], 1.0 / 60.0, 1e-9);
  }
}

// The platform's events, read once a turn before the frame: keys and pads hold buttons as
// one merged hold, and Esc on the pause it began ends the loop before another frame is drawn.
std::vector<unsigned> fireCounters;
int recordFire() {
  using engine::platform::Event;
  using engine::platform::Key;
  using engine::platform::PadControl;
  fireCounters.push_back(qeInpButton(QeButtonFire));
  std::vector<Event>& next = fakeplatform::state().queuedEvents;
  switch (fireCounters.size()) {
    case 1:
      next = {fakeplatform::keyDown(Key::Up), fakeplatform::padDown(PadControl::South)};
      break;
    case 2:
      next = {fakeplatform::keyUp(Key::Up)};
      break;
    case 3:
      next = {fakeplatform::padUp(PadControl::South)};
      break;
    case 4:
      next = {fakeplatform::keyDown(Key::Escape), fakeplatform::keyUp(Key::Escape)};
      break;
    case 5:
      // The pause begins after this frame; the poll after it finds Esc again.
      fakeplatform::state().eventsAtPoll[7] = {fakeplatform::keyDown(Key::Escape)};
      break;
    default:
      break;
  }
  return 0;
}

int runFireLoop() {
  qeObjAddFnc(recordFire);
  return qeForever();
}

TEST_F(Engine, PlatformEventsHoldButtonsAndAQuitEndsTheLoop) {
  fireCounters.clear();
  const char* argv[] = {"vorlane", "--fixed-dt", "0.1", nullptr};
  EXPECT_EQ(qeEntryPoint(3, const_cast<char**>(argv), runFireLoop, QeInterfaceVersion), 0);
  // Up, then held by both, then by the pad alone, then let go, and no frame after the quit.
  // (Counters keep counting for the whole process, so from where this test found them.)
  ASSERT_EQ(fireCounters.size(), 5u);
  const unsigned first = fireCounters[0];
  EXPECT_EQ(first % 2, 0u);
  EXPECT_EQ(fireCounters,
            (std::vector<unsigned>{first, first + 1, first + 1, first + 2, first + 2}));
}

// M mutes and unmutes, and --mute starts muted; neither is a button.
std::vector<bool> mutedAt;
int recordMuting() {
  mutedAt.push_back(fakeplatform::state().muted);
  if (mutedAt.size() < 3)
    fakeplatform::state().queuedEvents = {fakeplatform::keyDown(engine::platform::Key::M),
                                          fakeplatform::keyUp(engine::platform::Key::M)};
  return 0;
}

int runMutingLoop() {
  qeObjAddFnc(recordMuting);
  return qeForever();
}

TEST_F(Engine, TheMuteKeyTogglesAllSoundAndMuteStartsMuted) {
  for (const bool startMuted : {false, true}) {
    engine::resetCore();
    fakeplatform::reset();
    mutedAt.clear();
    std::vector<const char*> argv = {"vorlane", "--frames", "3", "--fixed-dt", "0.1"};
    if (startMuted) argv.push_back("--mute");
    argv.push_back(nullptr);
    EXPECT_EQ(qeEntryPoint(static_cast<int>(argv.size() - 1), const_cast<char**>(argv.data()),
                           runMutingLoop, QeInterfaceVersion),
              0);
    EXPECT_EQ(mutedAt, (std::vector<bool>{startMuted, !startMuted, startMuted}));
    for (int id = 0; id < QeButtonCount; ++id) EXPECT_EQ(qeInpButton(id) % 2, 0u) << id;
  }
}

// What each frame showed of a notice: the text showing as it ran, and the vertices drawn over
// it before it was presented (the frame functions here draw nothing themselves).
struct NoticeSeen {
  std::string text;
  size_t vertices = 0;
};
std::vector<NoticeSeen> noticesSeen;
int recordNotice() {
  if (!noticesSeen.empty()) noticesSeen.back().vertices = glrec::count("glVertex2f");
  glrec::clear();
  const char* text = engine::notice::showing();
  noticesSeen.push_back({text != nullptr ? text : "", 0});
  return 0;
}
int runNoticeLoop() {
  qeObjAddFnc(recordNotice);
  const int result = qeForever();
  noticesSeen.back().vertices = glrec::count("glVertex2f");
  return result;
}

// A notice's drawing: its band's four corners and two ends of each stroke.
size_t noticeVertices(const std::string& text) {
  return text.empty() ? 0 : 4 + 2 * engine::signs::strokeCount(text.c_str());
}

// M says what it did over the picture for two seconds of the frames' time (16 frames of 1/8 s),
// on every frame from the first after it; --mute says nothing at start. M is not a button, so a
// replay of the game shows nothing, its pictures those of the game as it was played.
TEST_F(Engine, TheMuteKeySaysWhatItDidForTwoSecondsOfTheFramesTime) {
  using engine::platform::Key;
  for (const bool startMuted : {false, true}) {
    SCOPED_TRACE(startMuted ? "started muted" : "started with sound");
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
    noticesSeen.clear();
    auto& fake = fakeplatform::state();
    // Before frames 5 and 30 (a poll a frame), and again before the first has gone.
    fake.eventsAtPoll = {{5, {fakeplatform::keyDown(Key::M), fakeplatform::keyUp(Key::M)}},
                         {30, {fakeplatform::keyDown(Key::M), fakeplatform::keyUp(Key::M)}},
                         {40, {fakeplatform::keyDown(Key::M), fakeplatform::keyUp(Key::M)}}};
    std::vector<const char*> argv = {"vorlane", "--frames", "60",      "--fixed-dt",
                                     "0.125",   "--record", "game.rpl"};
    if (startMuted) argv.push_back("--mute");
    argv.push_back(nullptr);
    ASSERT_EQ(qeEntryPoint(static_cast<int>(argv.size() - 1), const_cast<char**>(argv.data()),
                           runNoticeLoop, QeInterfaceVersion),
              0);
    ASSERT_EQ(noticesSeen.size(), 60u);
    const std::string off = "SOUND OFF";
    const std::string on = "SOUND ON";
    for (size_t frame = 1; frame <= 60; ++frame) {
      std::string expected;
      if (frame >= 5 && frame < 21) expected = startMuted ? on : off;
      if (frame >= 30 && frame < 40) expected = startMuted ? off : on;
      if (frame >= 40 && frame < 56) expected = startMuted ? on : off;
      EXPECT_EQ(noticesSeen[frame - 1].text, expected) << "frame " << frame;
      EXPECT_EQ(noticesSeen[frame - 1].vertices, noticeVertices(expected)) << "frame " << frame;
    }
    EXPECT_NE(engine::signs::strokeCount("SOUND OFF"), engine::signs::strokeCount("SOUND ON"));

    // The replay, unpaced, shows none of it.
    const auto files = fake.files;
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
    noticesSeen.clear();
    fakeplatform::state().files = files;
    const char* replay[] = {"vorlane", "--replay", "game.rpl", "--unpaced", nullptr};
    ASSERT_EQ(qeEntryPoint(4, const_cast<char**>(replay), runNoticeLoop, QeInterfaceVersion), 0);
    ASSERT_EQ(noticesSeen.size(), 60u);
    for (const NoticeSeen& seen : noticesSeen) {
      EXPECT_EQ(seen.text, "");
      EXPECT_EQ(seen.vertices, 0u);
    }
  }
}

// The pictures drawn in the window's pixels (each within glPushAttrib and glPopAttrib), by the
// vertices each took.
std::vector<size_t> verticesOfEachPicture() {
  std::vector<size_t> pictures;
  for (const glrec::Call& call : glrec::calls()) {
    if (call.name == "glPushAttrib") pictures.push_back(0);
    if (call.name == "glVertex2f" && !pictures.empty()) ++pictures.back();
  }
  return pictures;
}

// M on the pause screen: the sound's notice is drawn on it at once, under the pause sign, and
// goes after two seconds by the clock (no frame runs), the picture drawn again without it.
TEST_F(Engine, TheMuteKeyOnThePauseScreenSaysSoThereForTwoSecondsByTheClock) {
  using engine::platform::Key;
  auto& fake = fakeplatform::state();
  // A paused turn sleeps 1/20 s: 40 of them are two seconds.
  fake.eventsAtPoll = {
      {2, {fakeplatform::keyDown(Key::P), fakeplatform::keyUp(Key::P)}},
      {4, {fakeplatform::keyDown(Key::M), fakeplatform::keyUp(Key::M)}},
      {34, {{engine::platform::Event::Kind::Redraw}}},  // 1.5 s on: still there
      {49, {{engine::platform::Event::Kind::Redraw}}},  // 2.25 s on: gone
      {52, {fakeplatform::keyDown(Key::P), fakeplatform::keyUp(Key::P)}},
      {55, {{engine::platform::Event::Kind::Quit}}},
  };
  const char* argv[] = {"vorlane", nullptr};
  ASSERT_EQ(qeEntryPoint(1, const_cast<char**>(argv), runLoop, QeInterfaceVersion), 0);
  // The kept frame, the dimming, the sign's band, its two bars and its words' strokes.
  const size_t paused = 4 + 4 + 4 + 8 + 2 * engine::signs::strokeCount("P  RESUME    ESC  QUIT");
  const size_t withNotice = paused + noticeVertices("SOUND OFF");
  // Paused; M; the redraw at 1.5 s; the notice gone; the redraw at 2.25 s. After the resume,
  // nothing over the frames.
  EXPECT_EQ(verticesOfEachPicture(),
            (std::vector<size_t>{paused, withNotice, withNotice, paused, paused}));
  EXPECT_TRUE(fake.muted);
}

// A pause begun while a notice shows keeps the game's frame as it was drawn, before the notice
// went over it (else the notice would stay on the pause screen, dimmed, after it had gone); the
// notice is then drawn over the frame, for the screenshot, and on the pause screen.
TEST_F(Engine, APauseKeepsTheGamesFrameWithoutTheNoticeOverIt) {
  using engine::platform::Key;
  auto& fake = fakeplatform::state();
  fake.eventsAtPoll = {{2, {fakeplatform::keyDown(Key::M), fakeplatform::keyUp(Key::M)}},
                       {3, {fakeplatform::keyDown(Key::P), fakeplatform::keyUp(Key::P)}},
                       {5, {{engine::platform::Event::Kind::Quit}}}};
  const char* argv[] = {"vorlane", "--screenshot", "s.png", nullptr};
  ASSERT_EQ(qeEntryPoint(3, const_cast<char**>(argv), runLoop, QeInterfaceVersion), 0);
  std::vector<std::string> order;
  for (const std::string& name : glrec::names()) {
    if (name == "glCopyTexImage2D" || name == "glPushAttrib") order.push_back(name);
  }
  // Frame 2 under the notice; frame 3 kept, then under the notice, then the pause screen.
  EXPECT_EQ(order, (std::vector<std::string>{"glPushAttrib", "glCopyTexImage2D", "glPushAttrib",
                                             "glPushAttrib"}));
  EXPECT_EQ(fake.screenshots, std::vector<std::string>{"s.png of frame 3"});
}

// Pausing: what each frame that ran saw.
struct SeenFrame {
  double time;
  unsigned fire;
  unsigned thrust;
  bool soundPaused;
};
std::vector<SeenFrame> seenFrames;
int recordSeenFrame() {
  seenFrames.push_back({qeTimeFrame(), qeInpButton(QeButtonFire), qeInpButton(QeButtonThrust),
                        fakeplatform::state().soundPaused});
  return 0;
}
int runSeeingLoop() {
  qeObjAddFnc(recordSeenFrame);
  return qeForever();
}

using engine::platform::Event;
using engine::platform::Key;
using engine::platform::PadControl;

// P asks for a pause, which begins once the frame being drawn is on the screen: from then on
// no frame runs, no time passes for the game, sound waits and buttons wait for the resume
// (here by the Pause key, which does as P does).
TEST_F(Engine, APauseStopsFramesClockSoundAndButtonsUntilTheResume) {
  auto& fake = fakeplatform::state();
  fake.timeStepPerCall = 0.001;
  fake.eventsAtPoll = {
      {2, {fakeplatform::keyDown(Key::P), fakeplatform::keyUp(Key::P)}},
      // Paused: fire pressed and still held at the resume, thrust tapped, the window uncovered.
      {3,
       {fakeplatform::keyDown(Key::Up), fakeplatform::padDown(PadControl::East),
        fakeplatform::padUp(PadControl::East)}},
      {5, {{Event::Kind::Redraw}}},
      {8, {fakeplatform::keyDown(Key::Pause), fakeplatform::keyUp(Key::Pause)}},
      {10, {{Event::Kind::Quit}}},
  };
  seenFrames.clear();
  const char* argv[] = {"vorlane", nullptr};
  ASSERT_EQ(qeEntryPoint(1, const_cast<char**>(argv), runSeeingLoop, QeInterfaceVersion), 0);
  // Frames at polls 1 and 2 (the pause begins after it), then 8 (the resume) and 9.
  ASSERT_EQ(seenFrames.size(), 4u);
  // The clock moved on by a frame's pacing across the pause, not by the pause.
  EXPECT_LT(seenFrames[2].time - seenFrames[1].time, 0.03);
  EXPECT_GT(seenFrames[2].time - seenFrames[1].time, 0.0);
  // Fire, pressed during the pause and still held, counts from the resume; the tap never.
  EXPECT_EQ(seenFrames[1].fire % 2, 0u);
  EXPECT_EQ(seenFrames[2].fire, seenFrames[1].fire + 1);
  EXPECT_EQ(seenFrames[2].thrust, seenFrames[1].thrust);
  EXPECT_FALSE(seenFrames[2].soundPaused);
  // Four frames presented, and the paused picture: as it began and when it was uncovered.
  EXPECT_EQ(fake.presented, 5);
  EXPECT_EQ(glrec::count("glCopyTexImage2D"), 1u);
  EXPECT_EQ(glrec::count("glPushAttrib"), 2u);
  EXPECT_EQ(glrec::count("glPushAttrib"), glrec::count("glPopAttrib"));
}

// Only a focus the window had and lost pauses, a scripted run never pauses by itself, and
// the focus coming back does not resume.
TEST_F(Engine, LosingAFocusTheWindowHadPausesUnlessTheRunIsScripted) {
  const struct {
    const char* name;
    std::vector<const char*> args;
    std::map<long, std::vector<Event>> events;
    size_t frames;
  } cases[] = {
      {"never had the focus", {}, {{2, {{Event::Kind::FocusLost}}}}, 6},
      {"had and lost it",
       {},
       {{2, {{Event::Kind::FocusGained}}}, {3, {{Event::Kind::FocusLost}}}},
       3},
      {"and got it back",
       {},
       {{2, {{Event::Kind::FocusGained}}},
        {3, {{Event::Kind::FocusLost}}},
        {5, {{Event::Kind::FocusGained}}}},
       3},
      {"scripted presses",
       {"--press", "1:fire"},
       {{2, {{Event::Kind::FocusGained}}}, {3, {{Event::Kind::FocusLost}}}},
       6},
      {"a fixed step",
       {"--fixed-dt", "0.1"},
       {{2, {{Event::Kind::FocusGained}}}, {3, {{Event::Kind::FocusLost}}}},
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
    seenFrames.clear();
    auto& fake = fakeplatform::state();
    fake.eventsAtPoll = c.events;
    fake.eventsAtPoll[7].push_back({Event::Kind::Quit});
    std::vector<const char*> argv = {"vorlane"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    ASSERT_EQ(qeEntryPoint(static_cast<int>(argv.size() - 1), const_cast<char**>(argv.data()),
                           runSeeingLoop, QeInterfaceVersion),
              0);
    EXPECT_EQ(seenFrames.size(), c.frames);
  }
}

// Esc pauses as P does, and quits only from a pause on the screen, a replay's as well, so a
// mistaken Esc ends no game; the screenshot is then the game's last frame. Two Escs in the
// turn before the pause begins make one (the sign that says Esc quits was never seen).
TEST_F(Engine, EscPausesAndOnlyEscOnThePauseQuits) {
  const Event down = fakeplatform::keyDown(Key::Escape);
  const Event up = fakeplatform::keyUp(Key::Escape);
  const struct {
    const char* name;
    std::vector<const char*> args;
    std::map<long, std::vector<Event>> events;
    long lastPoll;  // the window closes after poll 20
  } cases[] = {
      {"once", {}, {{2, {down, up}}}, 21},
      {"twice", {}, {{2, {down, up}}, {4, {down, up}}}, 4},
      {"twice in one turn", {}, {{2, {down, up, down, up}}, {5, {down, up}}}, 5},
      {"replaying", {"--replay", "game.rpl", "--unpaced"}, {{2, {down, up}}, {4, {down, up}}}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
    const char* record[] = {"vorlane", "--record", "game.rpl", "--fixed-dt",
                            "0.1",     "--frames", "10",       nullptr};
    ASSERT_EQ(qeEntryPoint(7, const_cast<char**>(record), runLoop, QeInterfaceVersion), 0);
    const auto replay = fakeplatform::state().files;
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
    seenFrames.clear();
    auto& fake = fakeplatform::state();
    fake.files = replay;
    fake.timeStepPerCall = 0.001;
    fake.eventsAtPoll = c.events;
    fake.pumpsBeforeClose = 20;
    std::vector<const char*> argv = {"vorlane", "--screenshot", "s.png"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    ASSERT_EQ(qeEntryPoint(static_cast<int>(argv.size() - 1), const_cast<char**>(argv.data()),
                           runSeeingLoop, QeInterfaceVersion),
              0);
    // Frames at polls 1 and 2, the pause begun on the second, and nothing after it.
    EXPECT_EQ(seenFrames.size(), 2u);
    EXPECT_EQ(glrec::count("glCopyTexImage2D"), 1u);
    EXPECT_EQ(fake.polls, c.lastPoll);
    EXPECT_EQ(fake.screenshots, std::vector<std::string>{"s.png of frame 2"});
  }
}

// A rectangle in the window's pixels, GL's y up.
struct Rect {
  double left, bottom, right, top;
  bool holds(double x, double y) const { return x > left && x < right && y > bottom && y < top; }
};

// The vertices drawn in the colour last set before each GL_QUADS or GL_LINES: which colour
// (its alpha) and where.
struct Drawn {
  double alpha;
  std::vector<std::pair<double, double>> at;
};
std::vector<Drawn> drawnShapes() {
  std::vector<Drawn> shapes;
  double alpha = 1.0;
  for (const glrec::Call& call : glrec::calls()) {
    if (call.name == "glColor4ub") alpha = call.args[3];
    if (call.name == "glBegin") shapes.push_back({alpha, {}});
    if (call.name == "glVertex2f") shapes.back().at.emplace_back(call.args[0], call.args[1]);
  }
  return shapes;
}
Rect boundsOf(const Drawn& shape) {
  Rect box{1e9, 1e9, -1e9, -1e9};
  for (const auto& [x, y] : shape.at) {
    box = {std::min(box.left, x), std::min(box.bottom, y), std::max(box.right, x),
           std::max(box.top, y)};
  }
  return box;
}

// The pause sign keeps to a strip across the top of the game's picture, under the top tenth
// and wherever the letterbox puts the picture, in strokes as wide as the game's lines, on an
// opaque band a little larger than they are: the middle stays in sight, and nothing of the
// picture runs through the letters. A notice lies under it on a band of its own, clear of the
// pause sign and of the middle.
TEST_F(Engine, ThePauseSignLiesAcrossThePicturesTopOnABandAndANoticeUnderIt) {
  qeWindowSize(800, 600);
  fakeplatform::state().width = 1920;  // the picture 1440 x 1080 from x = 240, scale 1.8
  fakeplatform::state().height = 1080;
  engine::runFrame(0.0);
  for (const bool noticed : {false, true}) {
    SCOPED_TRACE(noticed ? "with a notice" : "alone");
    glrec::clear();
    if (noticed) engine::notice::show("SOUND OFF");
    engine::pause::keepFrame(1920, 1080);
    engine::pause::drawPaused(1920, 1080, engine::pictureScale());
    engine::pause::forget();
    engine::notice::reset();
    for (const glrec::Call& width : glrec::named("glLineWidth")) {
      EXPECT_NEAR(width.args[0], 1.8, 1e-6);
    }
    // The kept frame and the dimming cover the window; then the sign's band, its two bars and
    // its words, then the notice's band and words.
    const std::vector<Drawn> shapes = drawnShapes();
    ASSERT_EQ(shapes.size(), noticed ? 8u : 6u);
    const Rect band = boundsOf(shapes[2]);
    EXPECT_EQ(shapes[2].alpha, 255) << "the band lets the picture through";
    const Rect strip{240 + 1440 * 0.2, 1080 * 0.8, 240 + 1440 * 0.8, 1080 * 0.9};
    EXPECT_TRUE(strip.holds(band.left, band.bottom) && strip.holds(band.right, band.top));
    Rect strokes{1e9, 1e9, -1e9, -1e9};
    for (size_t i = 3; i < 6; ++i) {
      const Rect r = boundsOf(shapes[i]);
      strokes = {std::min(strokes.left, r.left), std::min(strokes.bottom, r.bottom),
                 std::max(strokes.right, r.right), std::max(strokes.top, r.top)};
    }
    // A margin of the game's pixels each way, at least as wide as a stroke.
    EXPECT_GE(strokes.left - band.left, 1.8 * 8);
    EXPECT_GE(band.right - strokes.right, 1.8 * 8);
    EXPECT_GE(strokes.bottom - band.bottom, 1.8 * 4);
    EXPECT_GE(band.top - strokes.top, 1.8 * 4);
    if (!noticed) continue;
    const Rect noticeBand = boundsOf(shapes[6]);
    const Rect noticeWords = boundsOf(shapes[7]);
    EXPECT_EQ(shapes[6].alpha, 255);
    EXPECT_TRUE(noticeBand.holds(noticeWords.left, noticeWords.bottom) &&
                noticeBand.holds(noticeWords.right, noticeWords.top));
    EXPECT_LT(noticeBand.top, band.bottom) << "over the pause sign";
    EXPECT_GT(noticeBand.bottom, 1080 * 0.7) << "too near the middle";
    EXPECT_GT(noticeBand.left, 240 + 1440 * 0.3);
    EXPECT_LT(noticeBand.right, 240 + 1440 * 0.7);
    // Centred, as the pause sign is.
    EXPECT_NEAR(noticeBand.left + noticeBand.right, band.left + band.right, 2.0);
  }
}

TEST_F(Engine, VsyncThatDoesNotWaitStillLeavesTheLoopPaced) {
  frames = 0;
  auto& fake = fakeplatform::state();
  fake.vsyncAccepted = true;  // accepted, but presenting returns at once
  fake.pumpsBeforeClose = 40;
  fake.timeStepPerCall = 0.0001;
  const char* argv[] = {"vorlane", nullptr};
  EXPECT_EQ(qeEntryPoint(1, const_cast<char**>(argv), runLoop, QeInterfaceVersion), 0);
  EXPECT_EQ(frames, 40);
  EXPECT_EQ(fake.sleeps.size(), 40u) << "every frame waits for its turn";
}

TEST_F(Engine, RelativeDataPathsResolveAgainstTheProgramFolder) {
  engine::setProgramFolder("/usr/games/lib");
  EXPECT_EQ(engine::resolveDataPath("../snd/a.wav"), "/usr/games/snd/a.wav");
  EXPECT_EQ(engine::resolveDataPath("img/b.tga"), "/usr/games/lib/img/b.tga");
  engine::setProgramFolder("/bin");
  EXPECT_EQ(engine::resolveDataPath("../../x"), "/x");
  EXPECT_EQ(engine::resolveDataPath("/abs/b.wav"), "/abs/b.wav");
}

// Installed, the program is in <prefix>/games and its data elsewhere under the prefix, found
// from the program's folder so that the prefix can move. The build tree's layout still wins.
TEST_F(Engine, DataMissingBesideTheProgramIsTakenFromTheInstalledDataFolder) {
  namespace fs = std::filesystem;
  std::string made = testing::TempDir() + "engine-prefix-XXXXXX";
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const fs::path prefix = made;
  const fs::path games = prefix / "games";
  QeProgramInfo program;
  program.installedData = "../share/games/vorlane";
  qeProgram(program);
  const fs::path data = (games / program.installedData).lexically_normal();
  fs::create_directories(games);
  fs::create_directories(data / "snd");
  std::ofstream(data / "snd/a.wav") << "RIFF";
  engine::setProgramFolder(games.string());
  EXPECT_EQ(engine::resolveDataPath("../snd/a.wav"), (data / "snd/a.wav").string());

  fs::create_directories(prefix / "snd");
  std::ofstream(prefix / "snd/a.wav") << "RIFF";
  EXPECT_EQ(engine::resolveDataPath("../snd/a.wav"), (prefix / "snd/a.wav").string());
  // A file in neither place is named where the build tree would have it.
  EXPECT_EQ(engine::resolveDataPath("../snd/b.wav"), (prefix / "snd/b.wav").string());
  fs::remove_all(prefix);
}

// An unpacked copy keeps its data in its own folder: once its data's folder is there, nothing of
// the folder above it is read, though the build tree's layout would look there first. Its
// build tree, the data beside bin/, still finds it there.
TEST_F(Engine, ACopyThatKeepsItsDataInItsOwnFolderReadsNothingAboveIt) {
  namespace fs = std::filesystem;
  std::string made = testing::TempDir() + "engine-unpacked-XXXXXX";
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const fs::path downloads = made;
  const fs::path unpacked = downloads / "vorlane-1.0";
  QeProgramInfo program;
  program.installedData = ".";
  qeProgram(program);
  fs::create_directories(unpacked / "img");
  fs::create_directories(downloads / "img");
  std::ofstream(unpacked / "img/font.tga") << "TGA";
  std::ofstream(downloads / "img/font.tga") << "stray";
  std::ofstream(downloads / "img/other.tga") << "stray";
  engine::setProgramFolder(unpacked.string());
  EXPECT_EQ(engine::resolveDataPath("../img/font.tga"), (unpacked / "img/font.tga").string());
  // Missing from the copy, it is missing: named in the copy, not taken from above.
  EXPECT_EQ(engine::resolveDataPath("../img/other.tga"), (unpacked / "img/other.tga").string());

  const fs::path build = downloads / "build";
  fs::create_directories(build / "bin");
  fs::create_directories(build / "img");
  std::ofstream(build / "img/font.tga") << "TGA";
  engine::setProgramFolder((build / "bin").string());
  EXPECT_EQ(engine::resolveDataPath("../img/font.tga"), (build / "img/font.tga").string());
  fs::remove_all(downloads);
}

TEST_F(Engine, WindowSizeFailsWithoutAWindowOrWithoutArea) {
  float w = 0, h = 0;
  EXPECT_EQ(qeGetWindowSize(&w, &h), 0);
  EXPECT_EQ(w, 800.0f);
  fakeplatform::state().height = 0;
  EXPECT_EQ(qeGetWindowSize(&w, &h), -1);
  fakeplatform::state().windowAvailable = false;
  EXPECT_EQ(qeGetWindowSize(&w, &h), -1);
}

TEST_F(Engine, LetterboxIsTheLargestCentredRectangleOfTheGamesShape) {
  const struct {
    int window[2];
    int logical[2];
    engine::Viewport expected;
  } cases[] = {
      {{800, 600}, {800, 600}, {0, 0, 800, 600}},               // exact fit
      {{1600, 1200}, {800, 600}, {0, 0, 1600, 1200}},           // larger, same shape
      {{1920, 1080}, {800, 600}, {240, 0, 1440, 1080}},         // wider: bars left and right
      {{800, 1000}, {800, 600}, {0, 200, 800, 600}},            // taller: bars above and below
      {{1001, 601}, {800, 600}, {100, 0, 801, 601}},            // 801.33 rounds down
      {{1000, 599}, {800, 600}, {100, 0, 799, 599}},            // 798.67 rounds up
      {{801, 2000}, {800, 600}, {0, 699, 801, 601}},            // 600.75 rounds up
      {{1, 1}, {800, 600}, {0, 0, 1, 1}},                       // never smaller than a pixel here
      {{4000000, 1000}, {800, 600}, {1999333, 0, 1333, 1000}},  // products past int's range
      {{0, 600}, {800, 600}, {0, 0, 0, 0}},                     // a window without area
      {{800, -1}, {800, 600}, {0, 0, 0, 0}},
      {{1000, 500}, {0, 600}, {0, 0, 1000, 500}},  // a logical size without area
      {{1000, 500}, {800, -600}, {0, 0, 1000, 500}},
  };
  for (const auto& c : cases) {
    const engine::Viewport v =
        engine::letterbox(c.window[0], c.window[1], c.logical[0], c.logical[1]);
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.width, v.height}),
              (std::vector<int>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
        << c.window[0] << "x" << c.window[1] << " for " << c.logical[0] << "x" << c.logical[1];
  }
}

TEST_F(Engine, FramesDrawInTheLetterboxAndClearTheWholeWindow) {
  qeWindowSize(800, 600);
  fakeplatform::state().width = 1600;
  fakeplatform::state().height = 600;
  engine::runFrame(0.0);
  auto viewport = glrec::named("glViewport");
  ASSERT_EQ(viewport.size(), 1u);
  EXPECT_EQ(viewport[0].args, (std::vector<double>{400, 0, 800, 600}));
  ASSERT_EQ(glrec::count("glClear"), 1u);
  // Colour alone: there is no depth buffer to clear.
  EXPECT_EQ(glrec::named("glClear")[0].args, (std::vector<double>{GL_COLOR_BUFFER_BIT}));
  // The game's units stay, and it is still told the real window size.
  qefnSysCamBitmap();
  EXPECT_EQ(glrec::named("glOrtho")[0].args, (std::vector<double>{0, 800, 600, 0, -100, 100}));
  float w = 0, h = 0;
  ASSERT_EQ(qeGetWindowSize(&w, &h), 0);
  EXPECT_EQ(w, 1600.0f);
}

// Lines keep their weight against the rest of the picture: as wide as the picture's scale,
// within what the driver can draw, and asked of the driver once.
TEST_F(Engine, LinesWidenWithThePictureWithinTheDriversRange) {
  qeWindowSize(800, 600);
  const struct {
    int width;
    int height;
    float rangeTop;
    double lineWidth;
  } cases[] = {
      {800, 600, 64, 1.0},      // the game's own size: the lines it was drawn with
      {1600, 1200, 64, 2.0},    // twice
      {2400, 1800, 64, 3.0},    // three times
      {1920, 1080, 64, 1.8},    // letterboxed: 1080 rows for the game's 600
      {1000, 2400, 64, 1.25},   // bars above and below: the width decides
      {2400, 1800, 2.5f, 2.5},  // no wider than the driver draws
  };
  for (const auto& c : cases) {
    engine::resetCore();
    qeWindowSize(800, 600);
    glrec::clear();
    glrec::setLineWidthRange(1, c.rangeTop);
    fakeplatform::state().width = c.width;
    fakeplatform::state().height = c.height;
    engine::runFrame(0.0);
    engine::runFrame(0.1);
    auto widths = glrec::named("glLineWidth");
    ASSERT_EQ(widths.size(), 2u) << c.width << "x" << c.height;
    EXPECT_NEAR(widths[0].args[0], c.lineWidth, 1e-6) << c.width << "x" << c.height;
    EXPECT_EQ(widths[1].args, widths[0].args);
    EXPECT_EQ(glrec::count("glGetFloatv"), 1u);
  }
}

// An image with larger drawings beside it is handed to the platform as one texture's levels,
// the largest first and the image itself last; a drawing that is not there ends the chain, as
// levels cannot skip one. The name binds the same texture at every window size: which level
// a letter is filtered from is the texture unit's choice, by the size it is drawn at.
TEST_F(Engine, ImagesAreOneTextureWhoseLevelsAreTheirDrawings) {
  namespace fs = std::filesystem;
  std::string made = testing::TempDir() + "engine-images-XXXXXX";
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const fs::path folder = made;
  const struct {
    const char* name;
    std::vector<const char*> files;   // beside img/f.tga
    std::vector<const char*> levels;  // in img/, as handed to the platform
  } cases[] = {
      {"both", {"f@2x.tga", "f@4x.tga"}, {"f@4x.tga", "f@2x.tga", "f.tga"}},
      {"only 2x", {"f@2x.tga"}, {"f@2x.tga", "f.tga"}},
      {"only 4x", {"f@4x.tga"}, {"f.tga"}},
      {"none", {}, {"f.tga"}},
  };
  for (const auto& c : cases) {
    engine::resetCore();
    fakeplatform::reset();
    qeWindowSize(800, 600);
    engine::setProgramFolder((folder / "bin").string());
    fs::remove_all(folder / "img");
    fs::create_directories(folder / "img");
    std::ofstream(folder / "img/f.tga") << "TGA";
    for (const char* file : c.files) std::ofstream(folder / "img" / file) << "TGA";
    ASSERT_EQ(qeImgNew("f", 0, "../img/f.tga"), 0) << c.name;
    std::string expected = "f=";
    for (const char* level : c.levels) {
      expected += (expected.size() > 2 ? "," : "") + (folder / "img" / level).string();
    }
    EXPECT_EQ(fakeplatform::state().imagesLoaded, std::vector<std::string>{expected}) << c.name;
    EXPECT_TRUE(fakeplatform::state().log.empty()) << c.name;
    for (const auto& [width, height] : {std::pair{800, 600}, {1600, 1200}, {3200, 2400}}) {
      fakeplatform::state().width = width;
      fakeplatform::state().height = height;
      fakeplatform::state().texturesBound.clear();
      engine::runFrame(0.0);
      qeTexBind("f");
      EXPECT_EQ(fakeplatform::state().texturesBound, std::vector<std::string>{"f"})
          << c.name << " at " << width << "x" << height;
    }
    EXPECT_EQ(fakeplatform::state().imagesLoaded.size(), 1u) << c.name << ": loaded once";
  }
  // An image that does not load binds its name all the same: the platform's clear texture.
  engine::resetCore();
  fakeplatform::reset();
  qeWindowSize(800, 600);
  engine::setProgramFolder((folder / "bin").string());
  fakeplatform::state().imageLoadResult["f"] = -1;
  EXPECT_EQ(qeImgNew("f", 0, "../img/f.tga"), -1);
  qeTexBind("f");
  EXPECT_EQ(fakeplatform::state().texturesBound, std::vector<std::string>{"f"});
  fs::remove_all(folder);
}

std::vector<double> frameTimes;
int recordFrame() {
  frameTimes.push_back(qeTimeFrame());
  // Minimised during the second frame, for three turns of the loop.
  if (frameTimes.size() == 2) fakeplatform::state().hiddenPumps = 3;
  return 0;
}

int runRecordingLoop() {
  qeObjAddFnc(recordFrame);
  return qeForever();
}

TEST_F(Engine, AHiddenWindowSleepsInsteadOfDrawingAndItsTimeDoesNotCount) {
  const double tick = 1.0 / 60.0;
  const struct {
    std::vector<const char*> args;
    double frameStep;
    std::vector<double> sleeps;
  } cases[] = {
      {{"vorlane", "--frames", "4", "--fixed-dt", "0.25"}, 0.25, {0.1, 0.2, 0.3}},
      // Real time: paced frames, three hidden turns, then pacing starts afresh.
      {{"vorlane", "--frames", "4"},
       tick,
       {tick, 2 * tick, 2 * tick + 0.1, 2 * tick + 0.2, 2 * tick + 0.3, 2 * tick + 0.3}},
  };
  for (const auto& c : cases) {
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
    frameTimes.clear();
    std::vector<const char*> argv = c.args;
    argv.push_back(nullptr);
    const int argc = static_cast<int>(c.args.size());
    const std::string shown = c.args.back();
    ASSERT_EQ(
        qeEntryPoint(argc, const_cast<char**>(argv.data()), runRecordingLoop, QeInterfaceVersion),
        0);
    // Hidden turns are not frames: --frames 4 still draws four.
    ASSERT_EQ(frameTimes.size(), 4u) << shown;
    EXPECT_EQ(fakeplatform::state().presented, 4) << shown;
    EXPECT_EQ(glrec::count("glClear"), 4u) << shown;
    // The clock does not jump: the frame after the hidden turns is one step on, and no frame
    // moves it further.
    EXPECT_NEAR(frameTimes[2] - frameTimes[1], c.frameStep, 1e-9) << shown;
    for (size_t i = 1; i < frameTimes.size(); ++i) {
      EXPECT_LE(frameTimes[i] - frameTimes[i - 1], c.frameStep + 1e-9) << shown << " frame " << i;
    }
    const std::vector<double>& sleeps = fakeplatform::state().sleeps;
    ASSERT_EQ(sleeps.size(), c.sleeps.size()) << shown;
    for (size_t i = 0; i < sleeps.size(); ++i) EXPECT_NEAR(sleeps[i], c.sleeps[i], 1e-9) << shown;
  }
}

}  // namespace
