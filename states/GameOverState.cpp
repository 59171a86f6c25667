#include "states/GameOverState.h"

#include "states/startNewGame.h"

int GameOverState::update() {
  GameState::update();
  startNewGameOnStart();
  return 0;
}

int GameOverState::draw() {
  GameState::draw();
  qefnSysCam2D();
  return 0;
}
