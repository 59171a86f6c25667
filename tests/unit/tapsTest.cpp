// Quick taps against the stand-in platform: a press and its release that come between two
// frames still reach the game as a press one frame and the release the next, however the
// events of a turn bunch up, and a pause keeps its say over what counts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/qe.h"
#include "game/buttons.h"
#include "support/fakePlatform.h"

namespace {

using engine::ButtonSource;
using engine::platform::Event;
using engine::platform::Key;
using engine::platform::PadControl;

// Fire's counter as each frame saw it, from where the run found it, and the presses the
// game's own edge test found.
std::vector<unsigned> fireSeen;
unsigned fireBaseline = 0;
int presses = 0;

int seeFire() {
  fireSeen.push_back(qeInpButton(QeButtonFire) - fireBaseline);
  if (buttonPressed(ButtonId::Fire)) ++presses;
  return 0;
}

int runSeeingFire() {
  qeObjAddFnc(seeFire);
  return qeForever();
}

class Taps : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  static void fresh() {
    engine::resetCore();
    fakeplatform::reset();
    fireSeen.clear();
    fireBaseline = qeInpButton(QeButtonFire);
    presses = 0;
  }
};

const Event FireDown = fakeplatform::keyDown(Key::Up);
const Event FireUp = fakeplatform::keyUp(Key::Up);
const Event PadFireDown = fakeplatform::padDown(PadControl::South);
const Event PadFireUp = fakeplatform::padUp(PadControl::South);
const Event PauseDown = fakeplatform::keyDown(Key::P);
const Event PauseUp = fakeplatform::keyUp(Key::P);

// Each turn reads the events of one poll, then runs a frame (unless paused): frame n follows
// poll n. What every frame saw of fire, and the presses the game counted.
TEST_F(Taps, EveryTapBetweenFramesIsAPressOneFrameAndTheReleaseTheNext) {
  const struct {
    const char* name;
    std::map<long, std::vector<Event>> events;
    std::vector<unsigned> seen;
    int presses;
  } cases[] = {
      {"a key tapped in one poll", {{2, {FireDown, FireUp}}}, {0, 1, 2, 2, 2, 2, 2, 2}, 1},
      {"a pad tapped in one poll", {{2, {PadFireDown, PadFireUp}}}, {0, 1, 2, 2, 2, 2, 2, 2}, 1},
      {"tap-tap in one poll",
       {{2, {FireDown, FireUp, FireDown, FireUp}}},
       {0, 1, 2, 3, 4, 4, 4, 4},
       2},
      {"a tap in one poll, another in the next",
       {{2, {FireDown, FireUp}}, {3, {FireDown, FireUp}}},
       {0, 1, 2, 3, 4, 4, 4, 4},
       2},
      {"a release after a frame saw the press is at once",
       {{2, {FireDown}}, {3, {FireUp}}},
       {0, 1, 2, 2, 2, 2, 2, 2},
       1},
      // The keyboard's hold and the pad's merge: the button goes down once and up once.
      {"key and pad over each other in one poll",
       {{2, {FireDown, PadFireDown, FireUp, PadFireUp}}},
       {0, 1, 2, 2, 2, 2, 2, 2},
       1},
      // The first three taps count; the rest fold into them, and fire ends let go.
      {"a flood of taps in one poll",
       {{2,
         {FireDown, FireUp, FireDown, FireUp, FireDown, FireUp, FireDown, FireUp, FireDown,
          FireUp}}},
       {0, 1, 2, 3, 4, 5, 6, 6},
       3},
      // No frame runs at polls 3 and 4: the pause begins after frame 2 and ends at poll 5.
      {"tapped with the pause key: the tap counts, its release waits for the resume",
       {{2, {FireDown, FireUp, PauseDown, PauseUp}}, {5, {PauseDown, PauseUp}}},
       {0, 1, 2, 2, 2, 2, 2, 2},
       1},
      {"a tap during a pause never counts",
       {{2, {PauseDown, PauseUp}}, {3, {FireDown, FireUp}}, {5, {PauseDown, PauseUp}}},
       {0, 0, 0, 0, 0, 0, 0, 0},
       0},
      // Held at the resume, after a release that was still waiting: the release comes first.
      {"pressed during a pause, still held at the resume",
       {{2, {FireDown, FireUp, PauseDown, PauseUp}}, {3, {FireDown}}, {5, {PauseDown, PauseUp}}},
       {0, 1, 2, 3, 3, 3, 3, 3},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    fakeplatform::state().eventsAtPoll = c.events;
    const char* argv[] = {"vorlane", "--fixed-dt", "0.1", "--frames", "8", nullptr};
    ASSERT_EQ(qeEntryPoint(5, const_cast<char**>(argv), runSeeingFire, QeInterfaceVersion), 0);
    EXPECT_EQ(fireSeen, c.seen);
    EXPECT_EQ(presses, c.presses);
  }
}

// What waits for a frame: the release of a press no frame has seen, and what follows it; a
// source let go of everything (the focus gone, the game going live) lets go at once, and
// nothing of it waiting comes back later.
TEST_F(Taps, WaitingChangesGoOneAFrameAndALettingGoOfAllTakesThemAway) {
  const auto held = [] { return engine::input::isHeldBy(QeButtonFire, ButtonSource::Keyboard); };
  engine::input::apply(QeButtonFire, ButtonSource::Keyboard, true);
  engine::input::apply(QeButtonFire, ButtonSource::Keyboard, false);
  EXPECT_TRUE(held()) << "no frame has seen the press";
  engine::input::startFrame();
  EXPECT_TRUE(held()) << "the frame sees the press";
  engine::input::startFrame();
  EXPECT_FALSE(held()) << "the next frame sees the release";
  engine::input::startFrame();
  engine::input::apply(QeButtonFire, ButtonSource::Keyboard, true);
  engine::input::apply(QeButtonFire, ButtonSource::Keyboard, false);
  engine::input::apply(QeButtonFire, ButtonSource::Keyboard, true);
  engine::input::releaseAll(ButtonSource::Keyboard);
  EXPECT_FALSE(held());
  for (int frame = 0; frame < 4; ++frame) {
    engine::input::startFrame();
    EXPECT_FALSE(held()) << "frame " << frame;
  }
  EXPECT_EQ(qeInpButton(QeButtonFire) % 2, 0u);
}

}  // namespace
