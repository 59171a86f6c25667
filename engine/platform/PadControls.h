// A game controller's controls as the platform reports them, without SDL: the stick's dead
// zone, and the hold of all pads together. The SDL side (pads.cpp) reads the pads and hands
// each pad's controls here; which button a control holds is the core's to decide.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "engine/platform.h"

namespace engine::platform {

// The controls of one pad that are reported, in the standard layout (an Xbox pad's).
struct PadReading {
  double stickX = 0.0;  // left stick: -1 full left, 1 full right
  bool dpadLeft = false;
  bool dpadRight = false;
  bool south = false;  // A; cross on a PlayStation pad
  bool east = false;   // B; circle
  bool start = false;
  bool back = false;  // Back, Select or Share
};

// The stick counts as pushed once this far and lets go only back inside StickReleasedAt, so a
// stick resting near the edge of its dead zone does not chatter.
constexpr double StickPushedAt = 0.5;
constexpr double StickReleasedAt = 0.35;

// Which way the stick is pushed, -1 left, 0 not at all or 1 right, given the last answer.
int stickDirection(double stickX, int previous);

// Which controls a reading holds, by PadControl, given the stick's direction.
using PadHeld = std::array<bool, PadControlCount>;
PadHeld controlsHeld(const PadReading& reading, int stickDirection);

// Every pad plugged in, as one source of control events: a control is down while any pad
// holds it, and each change of that appends one event.
class PadControls {
 public:
  // Records a pad's controls (a pad seen for the first time is plugged in). pad is any id
  // that tells the pads apart.
  void update(int pad, const PadReading& reading, std::vector<Event>& events);
  // A pad unplugged: whatever it alone held is let go.
  void remove(int pad, std::vector<Event>& events);
  void removeAll(std::vector<Event>& events);

 private:
  struct Pad {
    int stick = 0;
    PadHeld held{};
  };
  void reportChanges(std::vector<Event>& events);

  std::map<int, Pad> pads_;
  PadHeld down_{};  // what the events so far have said
};

}  // namespace engine::platform
