#include "states/TitleState.h"

int TitleState::update() {
  GameState::update();
  return 0;
}

int TitleState::draw() {
  GameState::draw();
  qefnSysCam2D();
  return 0;
}
