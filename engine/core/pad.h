// Game controllers as the game's six buttons. The platform backend reads the pads and hands
// each pad's controls here; this decides what they hold, merges every pad plugged in and
// passes the result to the buttons as ButtonSource::Pad, beside the keyboard.
#pragma once

namespace engine::pad {

// The controls of one pad that the game listens to, in the standard layout (an Xbox pad's).
struct Reading {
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

// Which way the stick turns the ship, -1 left, 0 not at all or 1 right, given the last answer.
int stickDirection(double stickX, int previous);

struct Held {
  bool turnLeft = false;
  bool turnRight = false;
  bool fire = false;
  bool thrust = false;
  bool start = false;
  bool reset = false;
};
// The buttons a pad holds: stick or d-pad turn, the south face button fires, the east one
// thrusts, Start starts and Back resets.
Held buttonsHeld(const Reading& reading, int stickDirection);

// Records a pad's controls (a pad seen for the first time is plugged in) and updates the
// buttons. pad is the backend's id for it.
void update(int pad, const Reading& reading);
// A pad unplugged: whatever it alone held is let go.
void remove(int pad);
void removeAll();

}  // namespace engine::pad
