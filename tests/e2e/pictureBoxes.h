// Where the game's picture and its text land in a window's picture: the box of the bright
// pixels, and that box once an 800 x 600 picture is scaled to fill another.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "e2e/programRunner.h"

// A rectangle in an image, top-down; right and bottom exclusive.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.left << "," << b.top << " - " << b.right << "," << b.bottom << ")";
}

inline bool bright(const unsigned char* p) { return p[0] > 128 || p[1] > 128 || p[2] > 128; }

// Where the title screen's text is.
inline Box brightBox(const Picture& picture) {
  Box box{picture.width, picture.height, 0, 0};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!bright(picture.at(x, y))) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
             std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

// The box of an 800 x 600 picture, once that picture fills `picture`.
inline Box scaled(const Box& box, const Box& picture) {
  const double scale = (picture.right - picture.left) / 800.0;
  auto at = [scale](int origin, int v) {
    return origin + static_cast<int>(std::lround(v * scale));
  };
  return {at(picture.left, box.left), at(picture.top, box.top), at(picture.left, box.right),
          at(picture.top, box.bottom)};
}

// Scaled text lands within a few pixels, however the font's texture is filtered.
inline bool near(const Box& a, const Box& b) {
  const int slack = 3;
  return std::abs(a.left - b.left) <= slack && std::abs(a.top - b.top) <= slack &&
         std::abs(a.right - b.right) <= slack && std::abs(a.bottom - b.bottom) <= slack;
}
