// The paused picture: the last frame of the game, kept in a texture as the pause begins, shown
// dimmed over the whole window under a narrow sign along the picture's top that says which
// key resumes and which quits (where the program cannot quit, the two keys that resume), on a
// dark band of its own so that the picture behind never runs through its letters; and under a
// notice, if one is showing. Drawn with GL alone, and leaving GL's state as it found it.
#include "engine/core/engine.h"
#include "engine/core/signs.h"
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

// What the sign says: each key, then what it does. Any character without strokes is a space.
// Where the program cannot quit, Esc resumes as P does.
constexpr char SignText[] = "P  RESUME    ESC  QUIT";
constexpr char SignTextWithoutQuit[] = "P  ESC  RESUME";

// The pause symbol's two bars, as tall as the letters, and the gap from them to the text, in
// the game's pixels.
constexpr float BarWidth = 4.0f;
constexpr float BarGap = 4.0f;
constexpr float SymbolGap = 22.0f;
constexpr float SymbolWidth = 2 * BarWidth + BarGap + SymbolGap;

// The engine knows nothing of the game's layout, only its picture's size, so the sign is
// placed by fractions of that picture, where it hides the least: the middle of a playfield is
// where the action (here the ship) is, and a score bar, if any, takes the top tenth (this
// game's ends 60 rows down of 600, its playfield beginning at 65). So the sign's top is just
// under that tenth, and it is as narrow as its words.
constexpr float SignTopFraction = 0.115f;

// The sign on the picture: the pause symbol's two bars and the words, on a dark band that
// hides whatever of the picture lies behind them.
void drawSign(const signs::Area& picture) {
  using signs::BandAcross;
  using signs::BandDown;
  using signs::LetterHeight;
  const char* text = platform::canQuit() ? SignText : SignTextWithoutQuit;
  const float width = SymbolWidth + signs::textWidth(text);
  const signs::Place at = signs::placeCentred(picture, width, SignTopFraction);
  const float unit = picture.unit;
  const float barsBottom = at.top - LetterHeight * unit;
  signs::band(at.left - BandAcross * unit, barsBottom - BandDown * unit,
              at.left + (width + BandAcross) * unit, at.top + BandDown * unit);
  glColor4ub(255, 255, 255, 235);
  signs::quad(at.left, barsBottom, at.left + BarWidth * unit, at.top);
  signs::quad(at.left + (BarWidth + BarGap) * unit, barsBottom,
              at.left + (2 * BarWidth + BarGap) * unit, at.top);
  signs::drawText(text, at.left + SymbolWidth * unit + 0.5f, at.top - 0.5f, unit);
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
  const signs::WindowPixels window(width, height);
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  if (kept.held) drawKept(w, h);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4ub(0, 0, 0, 170);  // dimmed to a third, clearly not the game going on
  signs::quad(0, 0, w, h);
  const Fractions f = kept.held ? kept.picture : fractionsOf(width, height);
  const signs::Area picture{f.left * w, f.bottom * h, f.width * w, f.height * h,
                            static_cast<float>(scale)};
  drawSign(picture);
  notice::drawOn(picture);
}

void forget() {
  if (kept.texture != 0) glDeleteTextures(1, &kept.texture);
  kept = Kept{};
}

}  // namespace engine::pause
