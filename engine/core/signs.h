// What the engine writes over the game's picture, in strokes of its own since it has no font:
// letters on a grid, a dark band behind them, and the window's pixels to draw them in. The
// pause sign (pauseScreen.cpp) and the notices (notice.cpp) are made of these.
#pragma once

#include <cstddef>

namespace engine::signs {

// The letters' measures in the game's own pixels: a letter is 4 of Cell wide and 6 tall, and
// the next begins LetterAdvance further on.
constexpr float Cell = 3.0f;
constexpr float LetterAdvance = 5.0f * Cell;
constexpr float LetterHeight = 6.0f * Cell;
// The dark band reaches this far past the strokes on each side, and above and below them.
constexpr float BandAcross = 12.0f;
constexpr float BandDown = 8.0f;

// Where the game's picture lies, in the window's pixels (GL's y up), and how many of them one of
// the game's pixels takes.
struct Area {
  float left = 0.0f;
  float bottom = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float unit = 1.0f;
};

// The width of a line of text from its first letter's left to its last letter's right, in the
// game's pixels.
float textWidth(const char* text);
// How many strokes the text is drawn with: a character with no strokes is a space.
size_t strokeCount(const char* text);
// The text in lines as wide as the game's own, white (blending on); its first letter's top left at
// (left, top) in the window's pixels (y up). unit: as in Area.
void drawText(const char* text, float left, float top, float unit);
// A dark band, opaque, so nothing of the picture shows through the strokes laid on it.
void band(float left, float bottom, float right, float top);
// A filled rectangle in the colour set.
void quad(float left, float bottom, float right, float top);

// A sign's top left in the window's pixels: centred across the picture, its band's top edge at
// `topFraction` of the picture down from its top, whole pixels with the strokes on pixel centres.
struct Place {
  float left;
  float top;
};
Place placeCentred(const Area& picture, float width, float topFraction);

// Draws in the window's pixels, y up, untextured and unlit, with GL's state kept as it was found
// and put back when this ends.
class WindowPixels {
 public:
  WindowPixels(int width, int height);
  ~WindowPixels();
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;
};

}  // namespace engine::signs
