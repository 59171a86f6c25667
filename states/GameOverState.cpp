#include "states/GameOverState.h"

#include <iterator>
#include <type_traits>

#include "states/screenTexts.h"
#include "states/startNewGame.h"

static_assert(std::is_trivially_destructible_v<GameOverState>,
              "states are freed without destructors");

namespace {

const ScreenText GameOverTexts[] = {
    {"GAME OVER", 0.3f, 0.075f, 0.15f},
    {"(PRESS SPACE TO RESTART)", 0.06f, 0.3f, 0.58f},
};

}  // namespace

int GameOverState::update() {
  GameState::update();
  startNewGameOnStart();
  return 0;
}

int GameOverState::draw() {
  // The finished game's rocks, shots and HUD first, then the texts over them.
  GameState::draw();
  drawScreenTexts(GameOverTexts, static_cast<int>(std::size(GameOverTexts)));
  return 0;
}
