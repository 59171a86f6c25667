// Gamepads as the game's buttons: the stick's dead zone, which control holds which button,
// and pads merged with each other into one source of button events.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/PadButtons.h"
#include "engine/qe.h"

namespace {

using engine::platform::Event;
using engine::platform::PadButtons;
using engine::platform::PadHeld;
using engine::platform::PadReading;

// Events as "down 1" / "up 4", and only from pads.
std::vector<std::string> described(const std::vector<Event>& events) {
  std::vector<std::string> lines;
  for (const Event& event : events) {
    EXPECT_EQ(event.device, engine::platform::InputDevice::Pad);
    lines.push_back((event.kind == Event::Kind::ButtonDown ? "down " : "up ") +
                    std::to_string(event.button));
  }
  return lines;
}

TEST(Pad, TheStickTurnsPastHalfWayAndLetsGoOnlyWellBack) {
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
    EXPECT_EQ(engine::platform::stickDirection(c.x, c.previous), c.direction)
        << c.x << " after " << c.previous;
  }
}

TEST(Pad, EachControlHoldsItsButton) {
  using Held = PadHeld;
  using Reading = PadReading;
  auto reading = [](bool Reading::*control) {
    Reading r;
    r.*control = true;
    return r;
  };
  const struct {
    Reading reading;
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
  bool Held::*all[] = {&Held::turnLeft, &Held::turnRight, &Held::fire,
                       &Held::thrust,   &Held::start,     &Held::reset};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Held result = engine::platform::buttonsHeld(cases[i].reading, cases[i].stick);
    for (bool Held::*button : all) {
      EXPECT_EQ(result.*button, button == cases[i].button) << "case " << i;
    }
  }
}

TEST(Pad, PadsMergeIntoOneHoldAndAnUnpluggedPadLetsGo) {
  PadButtons pads;
  std::vector<Event> events;
  PadReading fire;
  fire.south = true;
  pads.update(1, fire, events);
  pads.update(2, fire, events);
  EXPECT_EQ(described(events), std::vector<std::string>{"down 1"}) << "one press, whichever pad";
  events.clear();
  pads.remove(1, events);
  EXPECT_TRUE(events.empty()) << "the second pad still holds it";
  pads.remove(2, events);
  EXPECT_EQ(described(events), std::vector<std::string>{"up 1"});
  events.clear();

  // The stick keeps its state per pad between readings.
  PadReading stick;
  for (double x : {0.9, 0.4}) {
    stick.stickX = x;
    pads.update(3, stick, events);
  }
  EXPECT_EQ(described(events), std::vector<std::string>{"down 4"});
  events.clear();
  // A reading that changes two buttons at once reports both.
  stick.stickX = -0.9;
  stick.east = true;
  pads.update(3, stick, events);
  EXPECT_EQ(described(events), (std::vector<std::string>{"down 3", "up 4", "down 2"}));
  events.clear();
  pads.removeAll(events);
  EXPECT_EQ(described(events), (std::vector<std::string>{"up 3", "up 2"}));
}

}  // namespace
