// Fitting the game's picture into a window of any size.
#include "engine/core/engine.h"

namespace engine {

namespace {

// a * b / c to the nearest integer, halves up; in 64 bits, as window sizes times logical
// sizes can pass the range of int.
int scaledRounded(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  return static_cast<int>((2 * product + c) / (2LL * c));
}

}  // namespace

Viewport letterbox(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return Viewport{};
  if (logicalWidth <= 0 || logicalHeight <= 0) return Viewport{0, 0, windowWidth, windowHeight};
  Viewport picture;
  const bool wider = static_cast<long long>(windowWidth) * logicalHeight >=
                     static_cast<long long>(windowHeight) * logicalWidth;
  if (wider) {
    // Bars left and right. Rounding never passes the window: the exact width fits in it.
    picture.height = windowHeight;
    picture.width = scaledRounded(windowHeight, logicalWidth, logicalHeight);
    picture.x = (windowWidth - picture.width) / 2;
  } else {
    picture.width = windowWidth;
    picture.height = scaledRounded(windowWidth, logicalHeight, logicalWidth);
    picture.y = (windowHeight - picture.height) / 2;
  }
  return picture;
}

}  // namespace engine
