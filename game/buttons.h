// The two ways the game reads a button: held (level) for thrust and turning, pressed
// (edge, once per press) for firing, starting and resetting.
#pragma once

#include "engine/qe.h"

enum class ButtonId : int {
  Fire = QeButtonFire,
  Thrust = QeButtonThrust,
  TurnLeft = QeButtonTurnLeft,
  TurnRight = QeButtonTurnRight,
  Reset = QeButtonReset,
  Start = QeButtonStart,
};

// True once per press of Fire, Reset or Start: at the first test that sees the button down
// after it went down. Each of the three remembers its own last reported press, for the
// whole run.
bool buttonPressed(ButtonId button);
// True while Thrust, TurnLeft or TurnRight is down.
bool buttonHeld(ButtonId button);
