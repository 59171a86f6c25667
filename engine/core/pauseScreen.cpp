// The paused picture: the last frame of the game, kept in a texture as the pause begins, shown
// dimmed over the whole window under a narrow sign along the picture's top that says which
// key resumes and which quits (where the program cannot quit, the two keys that resume). Drawn
// with GL alone, and leaving GL's state as it found it.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/gl.h"
#include "engine/platform.h"

namespace engine::pause {

namespace {

// Where the game's picture lay in the kept frame, as fractions of it, so the sign still finds
// it once the kept frame is stretched to a window of another size.
struct Fractions {
  float left = 0.0f;
  float bottom = 0.0f;
  float width = 1.0f;
  float height = 1.0f;
};

struct Kept {
  GLuint texture = 0;
  bool held = false;
  Fractions picture;
};

Kept kept;

// The sign's letters, in strokes on a grid 4 wide and 6 tall, y down: one list of segments a
// letter, each a line as wide as the game's own.
struct Stroke {
  signed char x0, y0, x1, y1;
};
constexpr Stroke LetterC[] = {{4, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 5}, {0, 5, 1, 6}, {1, 6, 4, 6}};
constexpr Stroke LetterE[] = {{4, 0, 0, 0}, {0, 0, 0, 6}, {0, 6, 4, 6}, {0, 3, 3, 3}};
constexpr Stroke LetterI[] = {{1, 0, 3, 0}, {2, 0, 2, 6}, {1, 6, 3, 6}};
constexpr Stroke LetterM[] = {{0, 6, 0, 0}, {0, 0, 2, 3}, {2, 3, 4, 0}, {4, 0, 4, 6}};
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
template <size_t N>
constexpr Letter letter(char name, const Stroke (&strokes)[N]) {
  return {name, strokes, N};
}
const Letter Letters[] = {letter('C', LetterC), letter('E', LetterE), letter('I', LetterI),
                          letter('M', LetterM), letter('P', LetterP), letter('Q', LetterQ),
                          letter('R', LetterR), letter('S', LetterS), letter('T', LetterT),
                          letter('U', LetterU)};

// What the sign says: each key, then what it does. Any character without strokes is a space.
// Where the program cannot quit, Esc resumes as P does.
constexpr char SignText[] = "P  RESUME    ESC  QUIT";
constexpr char SignTextWithoutQuit[] = "P  ESC  RESUME";

// The sign's measures in the game's own pixels (grid units of the letters are Cell of them).
constexpr float Cell = 3.0f;
constexpr float LetterAdvance = 5.0f * Cell;
constexpr float LetterHeight = 6.0f * Cell;
constexpr float BarWidth = 4.0f;  // the pause symbol's two bars, as tall as the letters
constexpr float BarGap = 4.0f;
constexpr float SymbolGap = 22.0f;  // from the symbol to the text
constexpr float Padding = 8.0f;     // the panel around it all
constexpr float signWidth(size_t length) {
  return 2 * BarWidth + BarGap + SymbolGap + LetterAdvance * static_cast<float>(length - 1) +
         4 * Cell;
}

// The engine knows nothing of the game's layout, only its picture's size, so the sign is
// placed by fractions of that picture, where it hides the least: the middle of a playfield is
// where the action (here the ship) is, and a score bar, if any, takes the top tenth (this
// game's ends 60 rows down of 600, its playfield beginning at 65). So the sign's top is just
// under that tenth, and it is as narrow as its words.
constexpr float SignTopFraction = 0.115f;

const Letter* letterNamed(char name) {
  for (const Letter& l : Letters) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

void quad(float left, float bottom, float right, float top) {
  glBegin(GL_QUADS);
  glVertex2f(left, bottom);
  glVertex2f(right, bottom);
  glVertex2f(right, top);
  glVertex2f(left, top);
  glEnd();
}

// The text, its first letter's top left at (left, top) in GL's terms (y up; the grid's runs
// down); unit is one of the game's pixels in the window's.
void drawText(const char* text, float left, float top, float unit) {
  glLineWidth(unit);  // the width the game's own lines are drawn at
  glBegin(GL_LINES);
  for (size_t i = 0; text[i] != '\0'; ++i) {
    const Letter* shape = letterNamed(text[i]);
    if (shape == nullptr) continue;
    const float x = left + LetterAdvance * unit * static_cast<float>(i);
    for (size_t s = 0; s < shape->count; ++s) {
      const Stroke& stroke = shape->strokes[s];
      glVertex2f(x + stroke.x0 * Cell * unit, top - stroke.y0 * Cell * unit);
      glVertex2f(x + stroke.x1 * Cell * unit, top - stroke.y1 * Cell * unit);
    }
  }
  glEnd();
}

// The sign on the picture (in the window's pixels, GL's y up): a dark panel, the pause
// symbol's two bars and the words.
void drawSign(float left, float bottom, float width, float height, float unit) {
  const char* text = platform::canQuit() ? SignText : SignTextWithoutQuit;
  const float textWidth = signWidth(std::strlen(text));
  // Whole pixels, and the strokes on pixel centres, so thin lines stay crisp.
  const float signLeft = std::round(left + (width - textWidth * unit) / 2);
  const float signTop = std::round(bottom + height * (1 - SignTopFraction) - Padding * unit);
  glColor4ub(0, 0, 0, 200);  // so the sign reads clearly over whatever the picture holds
  quad(signLeft - Padding * unit, signTop - (LetterHeight + Padding) * unit,
       signLeft + (textWidth + Padding) * unit, signTop + Padding * unit);
  glColor4ub(255, 255, 255, 235);
  const float barsBottom = signTop - LetterHeight * unit;
  quad(signLeft, barsBottom, signLeft + BarWidth * unit, signTop);
  quad(signLeft + (BarWidth + BarGap) * unit, barsBottom, signLeft + (2 * BarWidth + BarGap) * unit,
       signTop);
  drawText(text, signLeft + (2 * BarWidth + BarGap + SymbolGap) * unit + 0.5f, signTop - 0.5f,
           unit);
}

// Where the game's picture lies in a window of this size: its letterbox.
Fractions fractionsOf(int width, int height) {
  const Viewport box = letterbox(width, height, logicalWidth(), logicalHeight());
  const auto across = static_cast<float>(width);
  const auto down = static_cast<float>(height);
  return {static_cast<float>(box.x) / across, static_cast<float>(box.y) / down,
          static_cast<float>(box.width) / across, static_cast<float>(box.height) / down};
}

// The kept frame over the whole window, stretched should the window have changed size since.
void drawKept(float width, float height) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, kept.texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(1, 0);
  glVertex2f(width, 0);
  glTexCoord2f(1, 1);
  glVertex2f(width, height);
  glTexCoord2f(0, 1);
  glVertex2f(0, height);
  glEnd();
  glDisable(GL_TEXTURE_2D);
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
  kept.picture = fractionsOf(width, height);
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
  if (kept.held) drawKept(w, h);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4ub(0, 0, 0, 170);  // dimmed to a third, clearly not the game going on
  quad(0, 0, w, h);
  const Fractions picture = kept.held ? kept.picture : fractionsOf(width, height);
  drawSign(picture.left * w, picture.bottom * h, picture.width * w, picture.height * h,
           static_cast<float>(scale));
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
