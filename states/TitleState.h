// The first screen after start-up and after every reset: the title, the credit and the
// controls; Start begins a game.
#pragma once

#include "states/GameState.h"

class TitleState : public GameState {
 public:
  int update() override;
  int draw() override;
};
