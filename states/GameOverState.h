// The screen after the last lost ship: the finished game's rocks drift on behind the
// "GAME OVER" text, the HUD shows the final numbers, and Start begins the next game.
#pragma once

#include "states/GameState.h"

class GameOverState : public GameState {
 public:
  int update() override;
  int draw() override;
};
