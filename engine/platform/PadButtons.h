// What a game controller's controls mean to the game's buttons, without SDL: the stick's
// dead zone, which control holds which button, and the hold of all pads together. The SDL
// side (pads.cpp) reads the pads and hands each pad's controls here.
#pragma once

#include <map>
#include <vector>

#include "engine/platform.h"

namespace engine::platform {

// The controls of one pad that the game listens to, in the standard layout (an Xbox pad's).
struct PadReading {
  double stickX = 0.0;  // left stick: -1 full left, 1 full right
  bool dpadLeft = false;
  bool dpadRight = false;
  bool south = false;  // A; cross on a PlayStation pad
  bool east = false;   // B; circle
  bool start = false;
  bool back = false;  // Back, Select or Share
};

// The stick turns once pushed this far and lets go only back inside StickReleasedAt, so a
// stick resting near the edge of its dead zone does not chatter.
constexpr double StickPushedAt = 0.5;
constexpr double StickReleasedAt = 0.35;

// Which way the stick turns, -1 left, 0 not at all or 1 right, given the last answer.
int stickDirection(double stickX, int previous);

struct PadHeld {
  bool turnLeft = false;
  bool turnRight = false;
  bool fire = false;
  bool thrust = false;
  bool start = false;
  bool reset = false;
};
// The buttons a pad holds: stick or d-pad turn, the south face button fires, the east one
// thrusts, Start starts and Back resets.
PadHeld buttonsHeld(const PadReading& reading, int stickDirection);

// Every pad plugged in, as one source of button events: a button is down while any pad
// holds it, and each change of that appends one event.
class PadButtons {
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
    PadHeld held;
  };
  void reportChanges(std::vector<Event>& events);

  std::map<int, Pad> pads_;
  PadHeld down_;  // what the events so far have said
};

}  // namespace engine::platform
