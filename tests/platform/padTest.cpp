// Gamepads as the platform reports them: the stick's dead zone, which reading holds which
// control, and pads merged with each other into one source of control events.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/PadControls.h"

namespace {

using engine::platform::Event;
using engine::platform::PadControl;
using engine::platform::PadControls;
using engine::platform::PadHeld;
using engine::platform::PadReading;

const char* const Names[] = {"stick left", "stick right", "d-pad left", "d-pad right",
                             "south",      "east",        "start",      "back"};

// Events as "down south" / "up stick right", and only pads' events.
std::vector<std::string> described(const std::vector<Event>& events) {
  std::vector<std::string> lines;
  for (const Event& event : events) {
    EXPECT_TRUE(event.kind == Event::Kind::PadDown || event.kind == Event::Kind::PadUp);
    lines.push_back(std::string(event.kind == Event::Kind::PadDown ? "down " : "up ") +
                    Names[static_cast<int>(event.control)]);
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

TEST(Pad, EachReadingHoldsItsControl) {
  using Reading = PadReading;
  auto reading = [](bool Reading::*control) {
    Reading r;
    r.*control = true;
    return r;
  };
  const struct {
    Reading reading;
    int stick;
    PadControl control;
  } cases[] = {
      {reading(&Reading::dpadLeft), 0, PadControl::DpadLeft},
      {reading(&Reading::dpadRight), 0, PadControl::DpadRight},
      {Reading{}, -1, PadControl::StickLeft},
      {Reading{}, 1, PadControl::StickRight},
      {reading(&Reading::south), 0, PadControl::South},
      {reading(&Reading::east), 0, PadControl::East},
      {reading(&Reading::start), 0, PadControl::Start},
      {reading(&Reading::back), 0, PadControl::Back},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PadHeld result = engine::platform::controlsHeld(cases[i].reading, cases[i].stick);
    for (size_t control = 0; control < result.size(); ++control) {
      EXPECT_EQ(result[control], control == static_cast<size_t>(cases[i].control))
          << "case " << i << ", " << Names[control];
    }
  }
}

TEST(Pad, PadsMergeIntoOneHoldAndAnUnpluggedPadLetsGo) {
  PadControls pads;
  std::vector<Event> events;
  PadReading fire;
  fire.south = true;
  pads.update(1, fire, events);
  pads.update(2, fire, events);
  EXPECT_EQ(described(events), std::vector<std::string>{"down south"})
      << "one press, whichever pad";
  events.clear();
  pads.remove(1, events);
  EXPECT_TRUE(events.empty()) << "the second pad still holds it";
  pads.remove(2, events);
  EXPECT_EQ(described(events), std::vector<std::string>{"up south"});
  events.clear();

  // The stick keeps its state per pad between readings.
  PadReading stick;
  for (double x : {0.9, 0.4}) {
    stick.stickX = x;
    pads.update(3, stick, events);
  }
  EXPECT_EQ(described(events), std::vector<std::string>{"down stick right"});
  events.clear();
  // A reading that changes several controls at once reports each, the presses first: the
  // d-pad taking over from the stick never lets go of the turn they both hold.
  stick.stickX = -0.9;
  stick.east = true;
  pads.update(3, stick, events);
  EXPECT_EQ(described(events),
            (std::vector<std::string>{"down stick left", "down east", "up stick right"}));
  events.clear();
  stick.stickX = 0.0;
  stick.dpadLeft = true;
  pads.update(3, stick, events);
  EXPECT_EQ(described(events), (std::vector<std::string>{"down d-pad left", "up stick left"}));
  events.clear();
  pads.removeAll(events);
  EXPECT_EQ(described(events), (std::vector<std::string>{"up d-pad left", "up east"}));
}

}  // namespace
