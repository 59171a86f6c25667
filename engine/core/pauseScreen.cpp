// The paused picture: the last frame of the game, kept in a texture as the pause begins, shown
// dimmed over the whole window with a pause sign and the key that resumes. Drawn with GL
// alone, and leaving GL's state as it found it.
#include <cstddef>

#include "engine/core/engine.h"
#include "engine/gl.h"

namespace engine::pause {

namespace {

struct Kept {
  GLuint texture = 0;
  bool held = false;
};

Kept kept;

// "PRESS P", in strokes on a grid 4 wide and 6 tall, y down: one list of segments a letter.
struct Stroke {
  signed char x0, y0, x1, y1;
};
constexpr Stroke LetterP[] = {{0, 6, 0, 0}, {0, 0, 3, 0}, {3, 0, 4, 1},
                              {4, 1, 4, 2}, {4, 2, 3, 3}, {3, 3, 0, 3}};
constexpr Stroke LetterR[] = {{0, 6, 0, 0}, {0, 0, 3, 0}, {3, 0, 4, 1}, {4, 1, 4, 2},
                              {4, 2, 3, 3}, {3, 3, 0, 3}, {2, 3, 4, 6}};
constexpr Stroke LetterE[] = {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}};
constexpr Stroke LetterS[] = {{4, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 2}, {0, 2, 1, 3}, {1, 3, 3, 3},
                              {3, 3, 4, 4}, {4, 4, 4, 5}, {4, 5, 3, 6}, {3, 6, 0, 6}};

struct Letter {
  const Stroke* strokes;
  size_t count;
};
template <size_t N>
constexpr Letter letter(const Stroke (&strokes)[N]) {
  return {strokes, N};
}
// A letter of no strokes is a space.
const Letter PressP[] = {letter(LetterP), letter(LetterR), letter(LetterE), letter(LetterS),
                         letter(LetterS), {nullptr, 0},    letter(LetterP)};
constexpr float LetterAdvance = 6.0f;  // grid units from one letter to the next

void quad(float left, float bottom, float right, float top) {
  glBegin(GL_QUADS);
  glVertex2f(left, bottom);
  glVertex2f(right, bottom);
  glVertex2f(right, top);
  glVertex2f(left, top);
  glEnd();
}

// Two bars, and under them the key that resumes, centred on the window; unit is the size of
// a pixel of the game's own picture.
void drawSign(float width, float height, float unit) {
  const float centreX = width / 2;
  const float centreY = height / 2;
  const float barWidth = 22 * unit;
  const float barHeight = 80 * unit;
  const float gap = 22 * unit;
  // A darker panel under the sign, so it reads clearly over whatever the picture holds.
  glColor4ub(0, 0, 0, 200);
  quad(centreX - 130 * unit, centreY - 75 * unit, centreX + 130 * unit, centreY + 105 * unit);
  glColor4ub(255, 255, 255, 235);
  quad(centreX - gap / 2 - barWidth, centreY, centreX - gap / 2, centreY + barHeight);
  quad(centreX + gap / 2, centreY, centreX + gap / 2 + barWidth, centreY + barHeight);

  const float cell = 5 * unit;  // one grid unit of the letters
  const float textWidth = (LetterAdvance * (std::size(PressP) - 1) + 4) * cell;
  const float left = centreX - textWidth / 2;
  const float top = centreY - 30 * unit;  // GL's y runs up; the grid's runs down
  glLineWidth(2 * unit);
  glBegin(GL_LINES);
  for (size_t i = 0; i < std::size(PressP); ++i) {
    const float x = left + LetterAdvance * cell * static_cast<float>(i);
    for (size_t s = 0; s < PressP[i].count; ++s) {
      const Stroke& stroke = PressP[i].strokes[s];
      glVertex2f(x + stroke.x0 * cell, top - stroke.y0 * cell);
      glVertex2f(x + stroke.x1 * cell, top - stroke.y1 * cell);
    }
  }
  glEnd();
}

}  // namespace

void keepFrame(int width, int height) {
  if (width <= 0 || height <= 0) return;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  if (kept.texture == 0) glGenTextures(1, &kept.texture);
  glBindTexture(GL_TEXTURE_2D, kept.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The back buffer, before it is presented: what the player has just seen.
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, width, height, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  kept.held = true;
}

void drawPaused(int width, int height, double scale) {
  if (width <= 0 || height <= 0) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  if (kept.held) {
    // Stretched to the window, should it have changed size meanwhile.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, kept.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(w, 0);
    glTexCoord2f(1, 1);
    glVertex2f(w, h);
    glTexCoord2f(0, 1);
    glVertex2f(0, h);
    glEnd();
    glDisable(GL_TEXTURE_2D);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4ub(0, 0, 0, 170);  // dimmed to a third, clearly not the game going on
  quad(0, 0, w, h);
  drawSign(w, h, static_cast<float>(scale));
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void forget() {
  if (kept.texture != 0) glDeleteTextures(1, &kept.texture);
  kept = Kept{};
}

}  // namespace engine::pause
