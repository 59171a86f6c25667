// Reads back the strings drawText drew, from the recorded GL calls: each GL_QUADS batch is
// one string, each quad is told apart by its glyph's texture corner, and a jump of the
// quads' top edge by a line's height is a line break.
#pragma once

#include <string>
#include <vector>

#include "text/BitmapFont.h"

struct DrawnText {
  std::string text;
  float x = 0;      // left edge of the first quad
  float top = 0;    // top edge of the first quad
  float right = 0;  // right edge of the rightmost quad
  float bottom = 0;
};

std::vector<DrawnText> drawnTexts(const BitmapFont& font);
