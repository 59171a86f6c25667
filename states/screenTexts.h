// The title and game-over screens draw their texts the same way: in the 2D camera, in
// opaque white, from the game's font.
#pragma once

struct ScreenText {
  const char* text;
  float size;
  float x;
  float y;
};

// Switches to the 2D camera and draws the texts in order.
void drawScreenTexts(const ScreenText* texts, int count);
