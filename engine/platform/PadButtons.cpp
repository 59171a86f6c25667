// What a pad's controls mean to the game, and the hold of all pads together.
#include "engine/platform/PadButtons.h"

#include "engine/qe.h"

namespace engine::platform {

namespace {

// Ties a button code to the PadHeld member that records it, so one loop can compare and report
// them all.
struct Binding {
  int button;
  bool PadHeld::*held;
};

// Table order is event order when one reading changes several buttons; a PadHeld member without a
// row would never be reported.
constexpr Binding Bindings[] = {
    {QeButtonTurnLeft, &PadHeld::turnLeft}, {QeButtonTurnRight, &PadHeld::turnRight},
    {QeButtonFire, &PadHeld::fire},         {QeButtonThrust, &PadHeld::thrust},
    {QeButtonStart, &PadHeld::start},       {QeButtonReset, &PadHeld::reset},
};

}  // namespace

int stickDirection(double stickX, int previous) {
  if (stickX >= StickPushedAt) return 1;
  if (stickX <= -StickPushedAt) return -1;
  // Inside the dead zone: a push already under way holds until the stick is well back.
  const bool stillPushed = previous != 0 && stickX * previous >= StickReleasedAt;
  // Multiplying by previous makes one test serve both sides: at -0.4 after -1 the product 0.4
  // keeps the turn, at -0.3 it ends, and from 0 neither starts one.
  return stillPushed ? previous : 0;
}

PadHeld buttonsHeld(const PadReading& reading, int stickDirection) {
  PadHeld held;
  held.turnLeft = reading.dpadLeft || stickDirection < 0;
  held.turnRight = reading.dpadRight || stickDirection > 0;
  held.fire = reading.south;
  held.thrust = reading.east;
  held.start = reading.start;
  held.reset = reading.back;
  return held;
}

void PadButtons::update(int id, const PadReading& reading, std::vector<Event>& events) {
  // An unknown id gets a fresh entry, centred and holding nothing.
  Pad& pad = pads_[id];
  pad.stick = stickDirection(reading.stickX, pad.stick);
  pad.held = buttonsHeld(reading, pad.stick);
  reportChanges(events);
}

void PadButtons::remove(int id, std::vector<Event>& events) {
  pads_.erase(id);
  reportChanges(events);
}

void PadButtons::removeAll(std::vector<Event>& events) {
  pads_.clear();
  reportChanges(events);
}

// Merges all pads, then compares with down_: if two pads hold fire, letting go on one yields no
// event.
void PadButtons::reportChanges(std::vector<Event>& events) {
  for (const Binding& binding : Bindings) {
    bool held = false;
    for (const auto& entry : pads_) held = held || entry.second.held.*binding.held;
    bool& down = down_.*binding.held;
    if (held == down) continue;
    down = held;
    events.push_back(
        {held ? Event::Kind::ButtonDown : Event::Kind::ButtonUp, binding.button, InputDevice::Pad});
  }
}

}  // namespace engine::platform
