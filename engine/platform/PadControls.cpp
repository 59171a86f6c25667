// A pad's controls, and the hold of all pads together.
#include "engine/platform/PadControls.h"

namespace engine::platform {

namespace {

bool& held(PadHeld& controls, PadControl control) { return controls[static_cast<size_t>(control)]; }

}  // namespace

int stickDirection(double stickX, int previous) {
  if (stickX >= StickPushedAt) return 1;
  if (stickX <= -StickPushedAt) return -1;
  // Inside the dead zone: a push already under way holds until the stick is well back.
  const bool stillPushed = previous != 0 && stickX * previous >= StickReleasedAt;
  return stillPushed ? previous : 0;
}

PadHeld controlsHeld(const PadReading& reading, int stickDirection) {
  PadHeld controls{};
  held(controls, PadControl::StickLeft) = stickDirection < 0;
  held(controls, PadControl::StickRight) = stickDirection > 0;
  held(controls, PadControl::DpadLeft) = reading.dpadLeft;
  held(controls, PadControl::DpadRight) = reading.dpadRight;
  held(controls, PadControl::South) = reading.south;
  held(controls, PadControl::East) = reading.east;
  held(controls, PadControl::Start) = reading.start;
  held(controls, PadControl::Back) = reading.back;
  return controls;
}

void PadControls::update(int id, const PadReading& reading, std::vector<Event>& events) {
  Pad& pad = pads_[id];
  pad.stick = stickDirection(reading.stickX, pad.stick);
  pad.held = controlsHeld(reading, pad.stick);
  reportChanges(events);
}

void PadControls::remove(int id, std::vector<Event>& events) {
  pads_.erase(id);
  reportChanges(events);
}

void PadControls::removeAll(std::vector<Event>& events) {
  pads_.clear();
  reportChanges(events);
}

// Presses before releases: two controls that hold one button (the stick and the d-pad both
// turn) handed over in one reading keep the button held throughout.
void PadControls::reportChanges(std::vector<Event>& events) {
  PadHeld now{};
  for (const auto& entry : pads_) {
    for (size_t i = 0; i < now.size(); ++i) now[i] = now[i] || entry.second.held[i];
  }
  for (const bool pressing : {true, false}) {
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i] == down_[i] || now[i] != pressing) continue;
      down_[i] = now[i];
      events.push_back({pressing ? Event::Kind::PadDown : Event::Kind::PadUp, Key::Up,
                        static_cast<PadControl>(i)});
    }
  }
}

}  // namespace engine::platform
