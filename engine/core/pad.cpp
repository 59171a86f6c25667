// What a pad's controls mean to the game, and the hold of all pads together.
#include "engine/core/pad.h"

#include <map>

#include "engine/core/engine.h"
#include "engine/qe.h"

namespace engine::pad {

namespace {

struct Binding {
  int button;
  bool Held::*held;
};

constexpr Binding Bindings[] = {
    {QeButtonTurnLeft, &Held::turnLeft}, {QeButtonTurnRight, &Held::turnRight},
    {QeButtonFire, &Held::fire},         {QeButtonThrust, &Held::thrust},
    {QeButtonStart, &Held::start},       {QeButtonReset, &Held::reset},
};

struct Pad {
  int stick = 0;
  Held held;
};

std::map<int, Pad> pads;

// All pads share one source, so a button stays held while any pad holds it.
void applyToButtons() {
  for (const Binding& binding : Bindings) {
    bool held = false;
    for (const auto& entry : pads) held = held || entry.second.held.*binding.held;
    input::setHeld(binding.button, ButtonSource::Pad, held);
  }
}

}  // namespace

int stickDirection(double stickX, int previous) {
  if (stickX >= StickPushedAt) return 1;
  if (stickX <= -StickPushedAt) return -1;
  // Inside the dead zone: a push already under way holds until the stick is well back.
  const bool stillPushed = previous != 0 && stickX * previous >= StickReleasedAt;
  return stillPushed ? previous : 0;
}

Held buttonsHeld(const Reading& reading, int stickDirection) {
  Held held;
  held.turnLeft = reading.dpadLeft || stickDirection < 0;
  held.turnRight = reading.dpadRight || stickDirection > 0;
  held.fire = reading.south;
  held.thrust = reading.east;
  held.start = reading.start;
  held.reset = reading.back;
  return held;
}

void update(int id, const Reading& reading) {
  Pad& pad = pads[id];
  pad.stick = stickDirection(reading.stickX, pad.stick);
  pad.held = buttonsHeld(reading, pad.stick);
  applyToButtons();
}

void remove(int id) {
  pads.erase(id);
  applyToButtons();
}

void removeAll() {
  pads.clear();
  applyToButtons();
}

}  // namespace engine::pad
