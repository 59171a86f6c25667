#include "states/startNewGame.h"

#include "game/buttons.h"
#include "states/PlayState.h"

bool startNewGameOnStart() {
  if (!buttonPressed(ButtonId::Start)) return false;
  // A play state that cannot be made is refused by switchState: this screen stays, and the
  // next press tries again.
  return switchState(new PlayState(), false) == 0;
}
