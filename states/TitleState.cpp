#include "states/TitleState.h"

#include "states/startNewGame.h"

int TitleState::update() {
  GameState::update();
  startNewGameOnStart();
  return 0;
}

int TitleState::draw() {
  GameState::draw();
  qefnSysCam2D();
  return 0;
}
