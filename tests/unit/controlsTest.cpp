// The controls' table applied: keys and pad controls holding buttons, the loop's own actions
// on a key's press, and what a replay lets through.
#include "engine/core/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/qe.h"
#include "support/fakePlatform.h"

namespace {

using engine::ButtonSource;
using engine::controls::Action;
using engine::platform::Event;
using engine::platform::Key;
using engine::platform::PadControl;
using engine::platform::TouchControl;

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::resetCore();
    fakeplatform::reset();
  }
  // Each event in a turn of its own, a frame between: a change no frame has seen would hold
  // the next one back.
  static Action apply(const Event& event, bool replaying = false) {
    const Action action = engine::controls::apply(event, replaying);
    engine::input::startFrame();
    return action;
  }
  static bool heldBy(int button, ButtonSource source) {
    return engine::input::isHeldBy(button, source);
  }
};

// Two controls bound to one button make one hold: the d-pad and the stick both turn, and the
// button is let go only when neither holds it. The keyboard's and the touch screen's holds are
// sources of their own.
TEST_F(Controls, ControlsBoundToOneButtonMergeIntoOneHoldPerDevice) {
  const unsigned before = qeInpButton(QeButtonTurnLeft);
  apply(fakeplatform::padDown(PadControl::DpadLeft));
  apply(fakeplatform::padDown(PadControl::StickLeft));
  apply(fakeplatform::padUp(PadControl::DpadLeft));
  EXPECT_TRUE(heldBy(QeButtonTurnLeft, ButtonSource::Pad));
  apply(fakeplatform::keyDown(Key::Left));
  apply(fakeplatform::touchDown(TouchControl::LeftArrow));
  apply(fakeplatform::padUp(PadControl::StickLeft));
  EXPECT_FALSE(heldBy(QeButtonTurnLeft, ButtonSource::Pad));
  EXPECT_TRUE(heldBy(QeButtonTurnLeft, ButtonSource::Keyboard));
  apply(fakeplatform::keyUp(Key::Left));
  EXPECT_TRUE(heldBy(QeButtonTurnLeft, ButtonSource::Touch));
  apply(fakeplatform::touchUp(TouchControl::LeftArrow));
  EXPECT_EQ(qeInpButton(QeButtonTurnLeft), before + 2) << "one press and one release in all";
  EXPECT_FALSE(heldBy(QeButtonTurnRight, ButtonSource::Pad)) << "left is not right";
}

// Every row of the table does what it says: a hold holds its button from its own device, and
// an action comes back on the key's press only, once however often the press is reported.
TEST_F(Controls, EveryRowHoldsItsButtonOrAsksForItsActionOnThePress) {
  for (const engine::controls::Binding& row : engine::controls::bindings()) {
    SCOPED_TRACE(engine::controls::nameOf(row));
    engine::resetCore();
    using engine::controls::Device;
    const Event down = row.device == Device::Pad     ? fakeplatform::padDown(row.control)
                       : row.device == Device::Touch ? fakeplatform::touchDown(row.touch)
                                                     : fakeplatform::keyDown(row.key);
    const Event up = row.device == Device::Pad     ? fakeplatform::padUp(row.control)
                     : row.device == Device::Touch ? fakeplatform::touchUp(row.touch)
                                                   : fakeplatform::keyUp(row.key);
    const ButtonSource source = row.device == Device::Pad     ? ButtonSource::Pad
                                : row.device == Device::Touch ? ButtonSource::Touch
                                                              : ButtonSource::Keyboard;
    if (row.action == Action::Hold) {
      EXPECT_EQ(apply(down), Action::None);
      EXPECT_TRUE(heldBy(row.button, source));
      EXPECT_EQ(apply(up), Action::None);
      EXPECT_FALSE(heldBy(row.button, source));
    } else {
      EXPECT_EQ(apply(down), row.action);
      EXPECT_EQ(apply(down), Action::None) << "a key already down";
      EXPECT_EQ(apply(up), Action::None);
      for (int id = 0; id < QeButtonCount; ++id) EXPECT_EQ(qeInpButton(id) % 2, 0u) << id;
    }
  }
  const std::vector<std::pair<Key, Action>> actions = {{Key::P, Action::Pause},
                                                       {Key::Pause, Action::Pause},
                                                       {Key::M, Action::Mute},
                                                       {Key::Escape, Action::PauseOrQuit},
                                                       {Key::F11, Action::FullScreen}};
  for (const auto& [key, action] : actions) {
    EXPECT_EQ(apply(fakeplatform::keyDown(key)), action) << engine::controls::keyName(key);
  }
}

// While a replay plays, the player's holds reach no button, and a hold that began then does
// not count once the game goes live; the loop's own actions still answer.
TEST_F(Controls, AReplayTakesNoHoldsButStillTheActions) {
  apply(fakeplatform::keyDown(Key::Up), true);
  apply(fakeplatform::padDown(PadControl::StickLeft), true);
  EXPECT_EQ(apply(fakeplatform::keyDown(Key::F11), true), Action::FullScreen);
  EXPECT_EQ(apply(fakeplatform::keyDown(Key::Escape), true), Action::PauseOrQuit);
  EXPECT_FALSE(heldBy(QeButtonFire, ButtonSource::Keyboard));
  EXPECT_FALSE(heldBy(QeButtonTurnLeft, ButtonSource::Pad));
  // Live now: the d-pad joins a turn already held by the stick, which changes nothing.
  apply(fakeplatform::padDown(PadControl::DpadLeft));
  EXPECT_FALSE(heldBy(QeButtonTurnLeft, ButtonSource::Pad));
  apply(fakeplatform::keyUp(Key::Up));
  apply(fakeplatform::keyDown(Key::Up));
  EXPECT_TRUE(heldBy(QeButtonFire, ButtonSource::Keyboard)) << "a new press counts";
}

}  // namespace
