#include "game/buttons.h"

#include <cstdint>

namespace {

// Counter of the last press reported, per pressed-tested button. Never reset: a restart
// must not report the reset press again.
uint32_t lastFire = 0;
uint32_t lastReset = 0;
uint32_t lastStart = 0;

uint32_t* rememberedCounter(ButtonId button) {
  switch (button) {
    case ButtonId::Fire:
      return &lastFire;
    case ButtonId::Reset:
      return &lastReset;
    case ButtonId::Start:
      return &lastStart;
    default:
      return nullptr;
  }
}

}  // namespace

bool buttonPressed(ButtonId button) {
  uint32_t counter = qeInpButton(static_cast<int>(button));
  if ((counter & 1u) == 0) return false;  // up
  uint32_t* remembered = rememberedCounter(button);
  if (!remembered || counter <= *remembered) return false;  // this press was reported
  *remembered = counter;
  return true;
}

bool buttonHeld(ButtonId button) { return (qeInpButton(static_cast<int>(button)) & 1u) != 0; }
