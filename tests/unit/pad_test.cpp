// Gamepads as the game's buttons: the stick's dead zone, which control holds which button,
// and pads merged with each other and with the keyboard.
#include "engine/core/pad.h"

#include <gtest/gtest.h>

#include <iterator>

#include "engine/core/engine.h"
#include "engine/qe.h"

namespace {

class Pad : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::resetCore();
    engine::pad::removeAll();
  }
  void TearDown() override { engine::pad::removeAll(); }
};

// The button's count goes up by one at a press and by one at a release, so an odd count means it
// is down.
bool held(int button) { return qeInpButton(button) % 2 == 1; }

// A centred stick turns from 0.5 on, that value included, and a turn once begun lasts down to
// 0.35. So 0.4 gives 1 after 1 but 0 after -1: a turn one way does not lower the threshold for the
// other, while -0.6 after 1 flips at once.
TEST_F(Pad, TheStickTurnsPastHalfWayAndLetsGoOnlyWellBack) {
  const struct {
    double x;
    int previous;
    int direction;
  } cases[] = {
      {0.0, 0, 0},  {0.49, 0, 0}, {0.5, 0, 1},    {-0.5, 0, -1}, {1.0, 0, 1},   {0.4, 1, 1},
      {0.35, 1, 1}, {0.34, 1, 0}, {-0.4, -1, -1}, {-0.2, -1, 0}, {-0.6, 1, -1},  // straight across
      {0.4, -1, 0}, {0.6, -1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::pad::stickDirection(c.x, c.previous), c.direction)
        << c.x << " after " << c.previous;
  }
}

TEST_F(Pad, EachControlHoldsItsButton) {
  using engine::pad::Held;
  using engine::pad::Reading;
  auto reading = [](bool Reading::*control) {
    Reading r;
    r.*control = true;
    return r;
  };
  const struct {
    Reading reading;
    // A direction as stickDirection returns it, -1, 0 or 1, not the raw position of the stick.
    int stick;
    bool Held::*button;
  } cases[] = {
      {reading(&Reading::dpadLeft), 0, &Held::turnLeft},
      {reading(&Reading::dpadRight), 0, &Held::turnRight},
      {Reading{}, -1, &Held::turnLeft},
      {Reading{}, 1, &Held::turnRight},
      {reading(&Reading::south), 0, &Held::fire},
      {reading(&Reading::east), 0, &Held::thrust},
      {reading(&Reading::start), 0, &Held::start},
      {reading(&Reading::back), 0, &Held::reset},
  };
  // Every button is compared in each case, so a control that also held a second button would fail,
  // not just one that missed its own.
  bool Held::*all[] = {&Held::turnLeft, &Held::turnRight, &Held::fire,
                       &Held::thrust,   &Held::start,     &Held::reset};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Held result = engine::pad::buttonsHeld(cases[i].reading, cases[i].stick);
    for (bool Held::*button : all) {
      EXPECT_EQ(result.*button, button == cases[i].button) << "case " << i;
    }
  }
}

TEST_F(Pad, PadsAndKeyboardMergeAndAnUnpluggedPadLetsGo) {
  using engine::ButtonSource;
  engine::pad::Reading fire;
  fire.south = true;
  const unsigned start = qeInpButton(QeButtonFire);
  engine::pad::update(1, fire);
  engine::pad::update(2, fire);
  engine::input::setHeld(QeButtonFire, ButtonSource::Keyboard, true);
  EXPECT_EQ(qeInpButton(QeButtonFire), start + 1) << "one press, whoever holds it";
  // The holders let go one at a time. The count may move only when the last of them, pad 2, is
  // removed, which brings it to start + 2.
  engine::pad::remove(1);
  engine::input::setHeld(QeButtonFire, ButtonSource::Keyboard, false);
  EXPECT_TRUE(held(QeButtonFire)) << "the second pad still holds it";
  engine::pad::remove(2);
  EXPECT_EQ(qeInpButton(QeButtonFire), start + 2);

  // The stick keeps its state per pad between readings.
  engine::pad::Reading stick;
  // The order matters: 0.4 is short of the 0.5 that begins a turn, so the button stays down at the
  // second reading only because pad 3 was already turning right at 0.9.
  for (double x : {0.9, 0.4}) {
    stick.stickX = x;
    engine::pad::update(3, stick);
    EXPECT_TRUE(held(QeButtonTurnRight)) << x;
  }
  engine::pad::removeAll();
  EXPECT_FALSE(held(QeButtonTurnRight));
  EXPECT_FALSE(engine::input::isHeldBy(QeButtonTurnRight, ButtonSource::Pad));
}

}  // namespace
