// The engine's own letters, in strokes, and what a sign is drawn in: a dark band, in the
// window's pixels, with GL's state put back afterwards.
#include "engine/core/signs.h"

#include <cmath>
#include <cstring>

#include "engine/gl.h"

namespace engine::signs {

namespace {

// The letters, in strokes on a grid 4 wide and 6 tall, y down: one list of segments a letter,
// each a line as wide as the game's own.
struct Stroke {
  // Both ends of the segment in grid cells; drawText scales them by Cell and the unit.
  signed char x0, y0, x1, y1;
};
constexpr Stroke LetterC[] = {{4, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 5}, {0, 5, 1, 6}, {1, 6, 4, 6}};
constexpr Stroke LetterD[] = {{0, 0, 0, 6}, {0, 0, 3, 0}, {3, 0, 4, 1},
                              {4, 1, 4, 5}, {4, 5, 3, 6}, {3, 6, 0, 6}};
constexpr Stroke LetterE[] = {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}};
constexpr Stroke LetterF[] = {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 3, 3, 3}};
constexpr Stroke LetterI[] = {{1, 0, 3, 0}, {2, 0, 2, 6}, {1, 6, 3, 6}};
constexpr Stroke LetterM[] = {{0, 6, 0, 0}, {0, 0, 2, 3}, {2, 3, 4, 0}, {4, 0, 4, 6}};
constexpr Stroke LetterN[] = {{0, 6, 0, 0}, {0, 0, 4, 6}, {4, 6, 4, 0}};
constexpr Stroke LetterO[] = {{1, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 5}, {4, 5, 3, 6},
                              {3, 6, 1, 6}, {1, 6, 0, 5}, {0, 5, 0, 1}, {0, 1, 1, 0}};
constexpr Stroke LetterP[] = {{0, 6, 0, 0}, {0, 0, 3, 0}, {3, 0, 4, 1},
                              {4, 1, 4, 2}, {4, 2, 3, 3}, {3, 3, 0, 3}};
constexpr Stroke LetterQ[] = {{1, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 5}, {4, 5, 3, 6}, {3, 6, 1, 6},
                              {1, 6, 0, 5}, {0, 5, 0, 1}, {0, 1, 1, 0}, {2, 4, 4, 6}};
constexpr Stroke LetterR[] = {{0, 6, 0, 0}, {0, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 2},
                              {4, 2, 3, 3}, {3, 3, 0, 3}, {2, 3, 4, 6}};
constexpr Stroke LetterS[] = {{4, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 2}, {0, 2, 1, 3}, {1, 3, 3, 3},
                              {3, 3, 4, 4}, {4, 4, 4, 5}, {4, 5, 3, 6}, {3, 6, 0, 6}};
constexpr Stroke LetterT[] = {{0, 0, 4, 0}, {2, 0, 2, 6}};
constexpr Stroke LetterU[] = {{0, 0, 0, 5}, {0, 5, 1, 6}, {1, 6, 3, 6}, {3, 6, 4, 5}, {4, 5, 4, 0}};

struct Letter {
  char name;
  const Stroke* strokes;
  size_t count;
};
// N is deduced from the array, so a letter's count cannot disagree with its strokes.
template <size_t N>
constexpr Letter letter(char name, const Stroke (&strokes)[N]) {
  return {name, strokes, N};
}
// A character can be drawn only if it has an entry here; a new letter needs its strokes above and
// a line in this table.
const Letter Letters[] = {letter('C', LetterC), letter('D', LetterD), letter('E', LetterE),
                          letter('F', LetterF), letter('I', LetterI), letter('M', LetterM),
                          letter('N', LetterN), letter('O', LetterO), letter('P', LetterP),
                          letter('Q', LetterQ), letter('R', LetterR), letter('S', LetterS),
                          letter('T', LetterT), letter('U', LetterU)};

// Matches exact characters, so a space, a digit or a small letter gives null, which callers treat
// as a blank.
const Letter* letterNamed(char name) {
  for (const Letter& l : Letters) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

}  // namespace

// In the game's pixels, before any scaling by unit. Each character but the last takes a full
// LetterAdvance, and the last only its own 4 cells: three characters measure 2 * LetterAdvance + 4
// * Cell.
float textWidth(const char* text) {
  const size_t length = std::strlen(text);
  // Without this, length - 1 would wrap round to a huge unsigned number.
  if (length == 0) return 0.0f;
  return LetterAdvance * static_cast<float>(length - 1) + 4 * Cell;
}

// Counts the segments drawText draws for the same text: "P I" gives 6 + 0 + 3 = 9.
size_t strokeCount(const char* text) {
  size_t count = 0;
  for (size_t i = 0; text[i] != '\0'; ++i) {
    const Letter* shape = letterNamed(text[i]);
    if (shape != nullptr) count += shape->count;
  }
  return count;
}

// Left and top are in window pixels. The colour and line width set here stay changed until
// WindowPixels puts them back.
void drawText(const char* text, float left, float top, float unit) {
  glColor4ub(255, 255, 255, 235);
  glLineWidth(unit);  // the width the game's own lines are drawn at
  glBegin(GL_LINES);
  for (size_t i = 0; text[i] != '\0'; ++i) {
    const Letter* shape = letterNamed(text[i]);
    if (shape == nullptr) continue;
    // Placed by index, so a skipped character still leaves its gap.
    const float x = left + LetterAdvance * unit * static_cast<float>(i);
    for (size_t s = 0; s < shape->count; ++s) {
      const Stroke& stroke = shape->strokes[s];
      // The grid's y runs down and the window's runs up, hence the subtraction.
      glVertex2f(x + stroke.x0 * Cell * unit, top - stroke.y0 * Cell * unit);
      glVertex2f(x + stroke.x1 * Cell * unit, top - stroke.y1 * Cell * unit);
    }
  }
  glEnd();
}

// Filled in the current colour, which the caller sets first.
void quad(float left, float bottom, float right, float top) {
  glBegin(GL_QUADS);
  glVertex2f(left, bottom);
  glVertex2f(right, bottom);
  glVertex2f(right, top);
  glVertex2f(left, top);
  glEnd();
}

// Leaves the colour black, so whatever is drawn on the band must set its own.
void band(float left, float bottom, float right, float top) {
  glColor4ub(0, 0, 0, 255);
  quad(left, bottom, right, top);
}

// The top returned is the letters', BandDown below the requested fraction, so that the band's
// upper edge lands on it. With a picture 800 by 600 at the origin, unit 1, width 200 and fraction
// 0.115, left is 300 and top is 531 less BandDown, rounded to whole pixels.
Place placeCentred(const Area& picture, float width, float topFraction) {
  return {
      std::round(picture.left + (picture.width - width * picture.unit) / 2),
      std::round(picture.bottom + picture.height * (1 - topFraction) - BandDown * picture.unit)};
}

WindowPixels::WindowPixels(int width, int height) {
  // Saves the matrix mode, viewport and drawing state, but not the matrices themselves, which are
  // pushed separately below.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // With the viewport below, one unit is one pixel, from the bottom left corner up. Width and
  // height must not be zero, or GL rejects the projection.
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// The attributes go last: they bring back the caller's matrix mode, which the calls before them
// change.
WindowPixels::~WindowPixels() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

}  // namespace engine::signs
