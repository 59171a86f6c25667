// The heads-up display: the dark frame around the playfield with the top bar, the white
// playfield outline, and in the bar the score, the wave and the spare ships. It lives in the
// play state's list and moves with it to the game-over screen, showing the final numbers.
#pragma once

#include <cstdint>

#include "objects/GameObject.h"

class PlayState;

// The numbers the bar shows.
struct HudValues {
  int32_t score = 0;
  int32_t lives = 0;
  int32_t wave = 0;
};

class Hud : public GameObject {
 public:
  // Registers and follows the current state, which is the play state entering.
  Hud();

  int update() override { return 0; }  // the HUD never moves
  int draw() override;
  const char* typeName() const override { return "hud"; }
  int typeId() const override { return ObjectTypeHud; }

  // Draws a rectangle as one quad, front-facing under the bitmap camera, in the current
  // polygon mode and colour.
  static void drawRect(float x0, float y0, float x1, float y1);
  // Before a play state goes away with its objects handed over: its HUDs copy its numbers
  // and stop reading it.
  static void keepFinalValues(const PlayState& state);

  HudValues shown() const;

  PlayState* playState = nullptr;  // null once the play state has ended
  HudValues finalValues;           // what it shows after that
};
