/*
 * Runs the shared state behaviour, then adds the check for Start to update and the texts to draw.
 */
#include "states/TitleState.h"

#include <iterator>
#include <type_traits>

#include "states/screenTexts.h"
#include "states/startNewGame.h"

static_assert(std::is_trivially_destructible_v<TitleState>, "states are freed without destructors");

namespace {

const ScreenText TitleTexts[] = {
    {"VORLANE\n  HOMAGE", 0.22f, 0.15f, 0.05f},
    {"PROGRAMMED BY QUILLON", 0.04f, 0.3f, 0.45f},
    {"(PRESS SPACE TO START)\n"
     "\n"
     "UP - Fire\n"
     "DOWN - Accelerate\n"
     "LEFT - Turn Left\n"
     "RIGHT - Turn Right",
     0.06f, 0.3f, 0.58f},
};

}  // namespace

int TitleState::update() {
  GameState::update();
  // Comes last: a press of Start can free this state, so no member may be touched afterwards.
  startNewGameOnStart();
  return 0;
}

int TitleState::draw() {
  GameState::draw();
  drawScreenTexts(TitleTexts, static_cast<int>(std::size(TitleTexts)));
  return 0;
}
