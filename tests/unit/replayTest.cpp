// Replays against the stand-in platform: a recorded run played back is the same run, frame
// for frame, and a replay that is not whole and sound is refused before the window opens.
#include "engine/core/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/qe.h"
#include "support/fakePlatform.h"
#include "support/glRecorder.h"

namespace {

using engine::platform::Event;
using engine::platform::Key;
using engine::platform::PadControl;
using engine::platform::TouchControl;
using engine::replay::Change;
using engine::replay::Source;
using Bytes = std::vector<unsigned char>;

// What the game could see of a frame: its time, every button's counter and the random
// generator (whose seed the replay must bring along).
struct Seen {
  double time;
  std::array<unsigned, QeButtonCount> counters;
  int random;
  bool operator==(const Seen& other) const {
    return time == other.time && counters == other.counters && random == other.random;
  }
};
void PrintTo(const Seen& frame, std::ostream* out) {
  *out << "{time " << frame.time << ", random " << frame.random << ", counters";
  for (unsigned counter : frame.counters) *out << " " << counter;
  *out << "}";
}
std::vector<Seen> seen;
// Seconds the platform's clock leaps by after the frame of that count, as when the process
// is stopped (SIGSTOP, a debugger) and goes on.
std::map<size_t, double> clockLeaps;
// The counters as the run began: they count on from run to run in one process.
std::array<unsigned, QeButtonCount> baseline{};

int seeFrame() {
  Seen frame{qeTimeFrame(), {}, std::rand()};
  for (int id = 0; id < QeButtonCount; ++id) {
    const size_t at = static_cast<size_t>(id);
    frame.counters[at] = qeInpButton(id) - baseline[at];
  }
  seen.push_back(frame);
  const auto leap = clockLeaps.find(seen.size());
  if (leap != clockLeaps.end()) fakeplatform::state().time += leap->second;
  return 0;
}

int runSeeing() {
  qeObjAddFnc(seeFrame);
  return qeForever();
}

class Replay : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }

  // A new process, as far as the core and the platform can tell, but the files stay.
  static void fresh() {
    const auto files = fakeplatform::state().files;
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
    fakeplatform::state().files = files;
    seen.clear();
    clockLeaps.clear();
    for (int id = 0; id < QeButtonCount; ++id) {
      baseline[static_cast<size_t>(id)] = qeInpButton(id);
    }
    // Whatever the last run left the generator at: a replay must seed it itself.
    std::srand(static_cast<unsigned>(seen.size() + 977));
  }

  static int run(std::vector<const char*> args) {
    args.insert(args.begin(), "vorlane");
    args.push_back(nullptr);
    return qeEntryPoint(static_cast<int>(args.size() - 1), const_cast<char**>(args.data()),
                        runSeeing, QeInterfaceVersion);
  }

  // A played game: keys, a pad and touch controls, alone and together, taps within one turn, a
  // pause with a key pressed during it, and a script; the clock uneven; no --seed, so the engine
  // picks it.
  static std::vector<Seen> record() {
    auto& fake = fakeplatform::state();
    fake.timeStepPerCall = 0.0037;
    fake.eventsAtPoll = {
        {2, {fakeplatform::keyDown(Key::Up)}},
        {4, {fakeplatform::padDown(PadControl::South)}},
        {5, {fakeplatform::keyUp(Key::Up)}},
        {7, {fakeplatform::padUp(PadControl::South)}},
        {8, {fakeplatform::keyDown(Key::P), fakeplatform::keyUp(Key::P)}},
        {9, {fakeplatform::keyDown(Key::Left)}},
        {10, {fakeplatform::touchDown(TouchControl::RoundButton)}},
        {11, {fakeplatform::touchDown(TouchControl::LeftArrow)}},
        {12, {fakeplatform::keyDown(Key::P), fakeplatform::keyUp(Key::P)}},
        {13, {fakeplatform::touchUp(TouchControl::RoundButton)}},
        {14, {fakeplatform::keyDown(Key::Right), fakeplatform::keyUp(Key::Right)}},
        {15, {fakeplatform::touchUp(TouchControl::LeftArrow)}},
        {16, {fakeplatform::keyUp(Key::Left)}},
        {18, {fakeplatform::padDown(PadControl::East)}},
        {19,
         {fakeplatform::touchDown(TouchControl::UpArrow),
          fakeplatform::touchUp(TouchControl::UpArrow)}},
    };
    EXPECT_EQ(
        run({"--record", "game.rpl", "--press", "3:start,6:fire:4,20:thrust:3", "--frames", "30"}),
        0);
    return seen;
  }
};

TEST_F(Replay, ARecordedRunPlaysBackFrameForFrame) {
  const std::vector<Seen> recorded = record();
  ASSERT_EQ(recorded.size(), 30u);
  // The run did move every button it was given.
  for (int id :
       {QeButtonFire, QeButtonThrust, QeButtonTurnLeft, QeButtonTurnRight, QeButtonStart}) {
    EXPECT_GT(recorded.back().counters[static_cast<size_t>(id)], 0u) << "button " << id;
  }
  // Right, tapped within one turn, was held for a frame of its own, and so it is replayed.
  const auto tapSeen = std::find_if(recorded.begin(), recorded.end(), [](const Seen& frame) {
    return frame.counters[QeButtonTurnRight] != 0;
  });
  ASSERT_NE(tapSeen, recorded.end());
  EXPECT_EQ(tapSeen->counters[QeButtonTurnRight], 1u);
  const struct {
    const char* name;
    std::vector<const char*> args;
    bool paced;
  } cases[] = {{"paced", {"--replay", "game.rpl"}, true},
               {"unpaced", {"--replay", "game.rpl", "--unpaced"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    auto& fake = fakeplatform::state();
    // Another clock, and a player pressing keys and a pad: none of it may reach the game,
    // but F11 still takes the window to full screen.
    fake.timeStepPerCall = 0.011;
    fake.eventsAtPoll = {
        {3, {fakeplatform::keyDown(Key::Up)}},
        {4, {fakeplatform::keyDown(Key::F11), fakeplatform::keyUp(Key::F11)}},
        {6, {fakeplatform::padDown(PadControl::Back)}},
        {9, {fakeplatform::keyUp(Key::Up)}},
    };
    EXPECT_EQ(run(c.args), 0);
    ASSERT_EQ(seen.size(), recorded.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], recorded[i]) << "frame " << i + 1;
    EXPECT_EQ(fake.fullScreenToggles, 1);
    // Paced, every frame waits for its recorded moment; unpaced, none waits at all.
    if (c.paced) {
      EXPECT_GE(fake.sleeps.size(), seen.size());
    } else {
      EXPECT_TRUE(fake.sleeps.empty());
    }
  }
}

// Killed mid-game, the program leaves whole frames and no end: that still plays, and with
// --then-play the game goes on live from where it stopped, the player's keys counting again.
TEST_F(Replay, ACutOffRecordingPlaysToItsLastFrameAndCanGoOnLive) {
  const std::vector<Seen> recorded = record();
  Bytes& file = fakeplatform::state().files["game.rpl"];
  ASSERT_EQ(file.size() > 9 ? file[file.size() - 9] : 0, 'E');
  file.resize(file.size() - 9);
  fresh();
  EXPECT_EQ(run({"--replay", "game.rpl", "--unpaced"}), 0);
  EXPECT_EQ(seen, recorded);

  fresh();
  fakeplatform::state().timeStepPerCall = 0.002;
  fakeplatform::state().eventsAtPoll = {{35, {fakeplatform::keyDown(Key::Up)}}};
  EXPECT_EQ(run({"--replay", "game.rpl", "--then-play", "--frames", "40"}), 0);
  ASSERT_EQ(seen.size(), 40u);
  EXPECT_EQ(std::vector<Seen>(seen.begin(), seen.begin() + 30), recorded);
  for (size_t i = 30; i < 40; ++i) EXPECT_GE(seen[i].time, seen[i - 1].time);
  EXPECT_EQ(seen[39].counters[QeButtonFire] % 2, 1u) << "the live key holds fire";
}

// A process stopped mid-game, for a second or ten minutes, comes back to a clock held as a
// hidden window's is, and its recording plays; a busy frame's step is the game's as it was. A
// run longer than a replay can hold stops its recording, and the game goes on.
TEST_F(Replay, ARecordingHoldsNoTimeItsReaderWouldRefuse) {
  const struct {
    double leap;
    bool held;
  } cases[] = {{0.2, false}, {1.0, true},  {20.0, true}, {45.0, true},
               {59.0, true}, {70.0, true}, {600.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("stopped for " + std::to_string(c.leap) + " s");
    fresh();
    fakeplatform::state().timeStepPerCall = 0.004;
    clockLeaps = {{5, c.leap}};
    EXPECT_EQ(run({"--record", "stopped.rpl", "--frames", "10"}), 0);
    const std::vector<Seen> stopped = seen;
    ASSERT_EQ(stopped.size(), 10u);
    // Across a stop the game saw the step of the frame before it; across a busy frame, all of
    // that frame's time.
    const double step = stopped[5].time - stopped[4].time;
    const double before = stopped[4].time - stopped[3].time;
    if (c.held) {
      EXPECT_NEAR(step, before, 1e-9);
    } else {
      EXPECT_GT(step, c.leap);
    }
    fresh();
    EXPECT_EQ(run({"--replay", "stopped.rpl", "--unpaced"}), 0);
    EXPECT_EQ(seen, stopped);
  }

  fresh();
  EXPECT_EQ(run({"--record", "long.rpl", "--fixed-dt", "60", "--frames", "2190"}),
            engine::OutputFailedStatus);
  EXPECT_EQ(seen.size(), 2190u) << "the game went on";
  const std::vector<Seen> recorded(seen.begin(), seen.begin() + 2184);
  EXPECT_EQ(fakeplatform::state().log,
            std::vector<std::string>{"game: the replay long.rpl is cut short after 2,184 frames "
                                     "(131040.0 s): a frame's time is past the longest a replay "
                                     "holds, 131072 seconds (36 hours 24 minutes)"});
  fresh();
  EXPECT_EQ(run({"--replay", "long.rpl", "--unpaced"}), 0);
  EXPECT_EQ(seen, recorded);
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes header(unsigned seed = 5, const char* randomGenerator = "glibc") {
  return bytesOf(engine::replay::header("0.1.0", 112, seed, randomGenerator));
}

Bytes withFrames(Bytes bytes, const std::vector<std::pair<double, std::vector<Change>>>& frames) {
  for (const auto& frame : frames) engine::replay::appendFrame(bytes, frame.first, frame.second);
  return bytes;
}

Bytes plus(Bytes bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

Bytes cut(Bytes bytes, size_t fromEnd) {
  bytes.resize(bytes.size() - fromEnd);
  return bytes;
}

// One bit of the last frame's time flipped, as a bad disk does: bit 60, the exponent's
// second highest, makes half a minute into 10^78 seconds.
Bytes withTimeBitFlipped(Bytes bytes) {
  bytes[bytes.size() - 2] ^= 0x10;
  return bytes;
}

// Frames a minute apart, the longest step a run is given, from a minute in to past `end`.
Bytes minuteFramesTo(double end) {
  Bytes bytes = header();
  for (double time = 60.0; time <= end + 60.0; time += 60.0) {
    engine::replay::appendFrame(bytes, time, {});
  }
  return bytes;
}

TEST_F(Replay, ADamagedReplayIsRefusedWithOneLineBeforeTheWindow) {
  const Change fireDown{QeButtonFire, Source::Keyboard, true};
  const Change fireUp{QeButtonFire, Source::Keyboard, false};
  const Bytes twoFrames = withFrames(header(), {{0.1, {fireDown}}, {0.2, {fireUp}}});
  Bytes ended = twoFrames;
  engine::replay::appendEnd(ended, 2);
  Bytes endedEmpty = header();
  engine::replay::appendEnd(endedEmpty, 0);
  Bytes miscounted = twoFrames;
  engine::replay::appendEnd(miscounted, 3);
  const struct {
    const char* name;
    Bytes bytes;
    const char* says;
  } cases[] = {
      {"empty", {}, "not a replay"},
      {"another file", bytesOf("\x89PNG\r\n"), "not a replay"},
      {"header cut off", bytesOf("qe replay\nformat 1\nprogr"), "cut off or damaged"},
      {"another format",
       bytesOf("qe replay\nformat 3\nprogram 9\nengine 112\nseed 1\nrandom glibc\nframes\n"),
       "replay format 3, and this program plays formats 1 and 2"},
      {"format 2 without its random generator",
       bytesOf("qe replay\nformat 2\nprogram 9\nengine 112\nseed 1\nframes\n"),
       "the header has no random line where it should"},
      {"a seed out of range",
       bytesOf("qe replay\nformat 1\nprogram 9\nengine 112\nseed 4294967296\nframes\n"),
       "seed is not a number"},
      {"no frames line", bytesOf("qe replay\nformat 1\nprogram 9\nengine 112\nseed 1\n"),
       "does not end with its frames line"},
      {"a frame cut off in its time", cut(twoFrames, 7), "frame 2 is cut off"},
      {"changes past the end", cut(withFrames(header(), {{0.1, {fireDown, fireUp}}}), 1),
       "frame 1's button changes run past the end"},
      {"time going backwards", withFrames(header(), {{0.2, {}}, {0.1, {}}}),
       "frame 2's time goes backwards"},
      {"a time that is not one",
       withFrames(header(), {{std::numeric_limits<double>::quiet_NaN(), {}}}),
       "frame 1's time goes backwards or is not a time"},
      {"a negative time", withFrames(header(), {{-1.0, {}}}), "frame 1's time"},
      {"a time with a bit flipped", withTimeBitFlipped(withFrames(header(), {{29.8, {}}})),
       "frame 1's time comes more than 60 seconds after"},
      {"more than a minute between frames", withFrames(header(), {{0.1, {}}, {60.2, {}}}),
       "frame 2's time comes more than 60 seconds after the frame before"},
      {"a first frame over a minute in", withFrames(header(), {{60.1, {}}}),
       "frame 1's time comes more than 60 seconds after"},
      {"a run longer than a replay holds", minuteFramesTo(engine::replay::LongestRunSeconds),
       "frame 2185's time is past the longest a replay holds"},
      {"no frames", header(), "it holds no frames"},
      {"an end and no frames", endedEmpty, "it holds no frames"},
      {"an unknown button", withFrames(header(), {{0.1, {{7, Source::Keyboard, true}}}}),
       "frame 1 changes an unknown button"},
      {"a release of what was not held", withFrames(header(), {{0.1, {fireUp}}}),
       "frame 1 lets go of a button not held"},
      {"a press of what was held", withFrames(header(), {{0.1, {fireDown}}, {0.2, {fireDown}}}),
       "frame 2 presses a button already held"},
      {"no record there", plus(twoFrames, bytesOf("G")), "frame 3 is damaged"},
      {"the end miscounting", miscounted, "counts other frames than the 2"},
      {"more after the end", plus(ended, {0}), "followed by more"},
      {"the end cut off", cut(ended, 1), "end record is cut off"},
      {"oversized", Bytes(engine::replay::LargestFile + 1, 'F'), "larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakeplatform::state().files["bad.rpl"] = c.bytes;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--replay", "bad.rpl"}), 2);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("game: cannot play the replay bad.rpl: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
    EXPECT_FALSE(fakeplatform::state().started);
    EXPECT_EQ(fakeplatform::state().presented, 0);
  }
  // And the sound one beside them plays.
  fakeplatform::state().files["good.rpl"] = ended;
  EXPECT_EQ(run({"--replay", "good.rpl"}), 0);
  EXPECT_EQ(seen.size(), 2u);
}

// A replay names the generator its seed drew from and plays only where rand() draws from the
// same one; a replay of format 1, which names none, was recorded with glibc's.
TEST_F(Replay, PlaysOnlyWhereRandDrawsFromTheGeneratorItWasRecordedWith) {
  fakeplatform::state().randomGenerator = "musl";
  const std::vector<Seen> recorded = record();
  const Bytes musl = fakeplatform::state().files["game.rpl"];
  EXPECT_NE(std::string(musl.begin(), musl.end()).find("\nrandom musl\nframes\n"),
            std::string::npos);
  engine::replay::Recording read;
  std::string error;
  ASSERT_TRUE(engine::replay::parse(musl, read, error)) << error;
  EXPECT_EQ(read.randomGenerator, "musl");
  fresh();
  fakeplatform::state().randomGenerator = "musl";
  EXPECT_EQ(run({"--replay", "game.rpl", "--unpaced"}), 0);
  EXPECT_EQ(seen, recorded);

  // Format 1 plays as format 2 naming glibc does.
  const std::vector<std::pair<double, std::vector<Change>>> frames = {{0.1, {}}, {0.2, {}}};
  const Bytes formatOne = withFrames(
      bytesOf("qe replay\nformat 1\nprogram 0.1.0\nengine 112\nseed 5\nframes\n"), frames);
  ASSERT_TRUE(engine::replay::parse(formatOne, read, error)) << error;
  EXPECT_EQ(read.randomGenerator, "glibc");
  const Bytes namingGlibc = withFrames(header(5, "glibc"), frames);
  std::vector<Seen> played[2];
  for (size_t i = 0; i < 2; ++i) {
    fresh();
    fakeplatform::state().files["glibc.rpl"] = i == 0 ? formatOne : namingGlibc;
    EXPECT_EQ(run({"--replay", "glibc.rpl", "--unpaced"}), 0);
    played[i] = seen;
  }
  EXPECT_EQ(played[0].size(), 2u);
  EXPECT_EQ(played[0], played[1]);

  const struct {
    const char* name;
    Bytes bytes;
    const char* here;
    const char* says;
  } refused[] = {
      {"musl's on glibc", musl, "glibc",
       "it was recorded with another random generator, musl's, and this program draws from "
       "glibc's"},
      {"format 1 on msvcrt", formatOne, "msvcrt",
       "it was recorded with another random generator, glibc's, and this program draws from "
       "msvcrt's"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    fresh();
    fakeplatform::state().randomGenerator = c.here;
    fakeplatform::state().files["other.rpl"] = c.bytes;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--replay", "other.rpl"}), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("game: cannot play the replay other.rpl: ") + c.says + "\n");
    EXPECT_FALSE(fakeplatform::state().started);
    EXPECT_TRUE(seen.empty());
  }
}

// A replay at its own pace waits for a frame far off in short sleeps with the events read
// between them, so a quit still ends it at once; and one another version wrote says so.
TEST_F(Replay, APacedReplayWaitsForAFarFrameInStepsThatStillReadTheEvents) {
  fakeplatform::state().files["far.rpl"] = withFrames(header(), {{0.1, {}}, {0.2, {}}, {9.0, {}}});
  for (const char* version : {"0.1.0", "0.2.0"}) {
    SCOPED_TRACE(version);
    fresh();
    QeProgramInfo program;
    program.version = version;
    qeProgram(program);
    auto& fake = fakeplatform::state();
    fake.eventsAtPoll = {{12, {{Event::Kind::Quit}}}};
    EXPECT_EQ(run({"--replay", "far.rpl"}), 0);
    ASSERT_EQ(seen.size(), 2u) << "the quit came long before the third frame was due";
    EXPECT_EQ(seen[1].time, 0.2);
    ASSERT_FALSE(fake.sleeps.empty());
    EXPECT_LT(fake.sleeps.back(), 1.0);
    for (size_t i = 1; i < fake.sleeps.size(); ++i) {
      EXPECT_LE(fake.sleeps[i] - fake.sleeps[i - 1], 0.05 + 1e-9) << "sleep " << i;
    }
    const std::vector<std::string> note = {"game: the replay was recorded by version 0.1.0"};
    EXPECT_EQ(fake.log, std::string(version) == "0.1.0" ? std::vector<std::string>{} : note);
  }
}

// A disk full from the start ends the run before the window; one that fills during the game
// lets it go on, and what was written still plays.
TEST_F(Replay, AReplayThatCannotBeWrittenEndsTheRunWithStatusFour) {
  fakeplatform::state().recordingWritesBeforeFull = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--record", "full.rpl", "--frames", "3"}), engine::OutputFailedStatus);
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, "game: cannot record into full.rpl: No space left on device\n");
  EXPECT_FALSE(fakeplatform::state().started);

  fresh();
  fakeplatform::state().recordingWritesBeforeFull = 6;  // the header and five frames
  EXPECT_EQ(run({"--record", "full.rpl", "--press", "2:start", "--frames", "9"}),
            engine::OutputFailedStatus);
  EXPECT_EQ(seen.size(), 9u) << "the game went on";
  ASSERT_EQ(fakeplatform::state().log.size(), 1u);
  EXPECT_EQ(fakeplatform::state().log[0],
            "game: the replay full.rpl is cut short after 5 frames (0.1 s): No space left on "
            "device");
  const std::vector<Seen> recorded(seen.begin(), seen.begin() + 5);
  fresh();
  EXPECT_EQ(run({"--replay", "full.rpl", "--unpaced"}), 0);
  EXPECT_EQ(seen, recorded);
}

}  // namespace
