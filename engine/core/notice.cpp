// The notice: a few words across the picture for a moment, on a dark band, in the engine's own
// strokes. The loop shows one when a key changes what the picture cannot show (the sound), and
// tells it how much of the picture's time went by.
#include "engine/core/engine.h"
#include "engine/core/signs.h"
#include "engine/gl.h"

namespace engine::notice {

namespace {

// As the pause sign is, the notice is placed by fractions of the picture, the engine knowing no
// game's layout: centred, clear of a score bar across the top tenth, and clear of the middle
// where the action is. Its band's top is a little under the pause sign's band (which reaches
// from 0.115 of the picture down to about 0.17), so that a notice on the pause screen hides
// none of the pause sign.
constexpr float TopFraction = 0.19f;

struct Showing {
  const char* text = nullptr;
  double left = 0.0;  // seconds of the picture's time
  // Its time begins with the first picture that shows it: a frame's time passing as it runs
  // is the time the frame before it was on the screen.
  bool begun = false;
};

Showing now;

}  // namespace

void show(const char* text) { now = {text, NoticeSeconds, false}; }

const char* showing() { return now.text; }

bool pass(double seconds) {
  if (now.text == nullptr) return false;
  if (!now.begun) {
    now.begun = true;
    return false;
  }
  now.left -= seconds;
  if (now.left > 0.0) return false;
  now = Showing{};
  return true;
}

void drawOn(const signs::Area& picture) {
  if (now.text == nullptr) return;
  using signs::BandAcross;
  using signs::BandDown;
  const float width = signs::textWidth(now.text);
  const signs::Place at = signs::placeCentred(picture, width, TopFraction);
  const float unit = picture.unit;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  signs::band(at.left - BandAcross * unit, at.top - (signs::LetterHeight + BandDown) * unit,
              at.left + (width + BandAcross) * unit, at.top + BandDown * unit);
  signs::drawText(now.text, at.left + 0.5f, at.top - 0.5f, unit);
}

void drawOnFrame(int width, int height, double scale) {
  if (now.text == nullptr || width <= 0 || height <= 0) return;
  const Viewport box = letterbox(width, height, logicalWidth(), logicalHeight());
  const signs::WindowPixels window(width, height);
  drawOn({static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
          static_cast<float>(box.height), static_cast<float>(scale)});
}

void reset() { now = Showing{}; }

}  // namespace engine::notice
