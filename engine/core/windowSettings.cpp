// The window's settings the game makes (title, size, options), and each frame's picture
// fitted to the window as it is now: letterboxed, its lines as wide as its scale.
#include "engine/core/Core.h"

namespace engine {

namespace {

// The scale of the letterbox's picture, exactly (the letterbox itself rounds to pixels):
// the window's size over the game's, along the side that fills the window.
double pictureScaleOf(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight) {
  if (windowWidth <= 0 || windowHeight <= 0 || logicalWidth <= 0 || logicalHeight <= 0) {
    return 1.0;
  }
  const double across = static_cast<double>(windowWidth) / logicalWidth;
  const double down = static_cast<double>(windowHeight) / logicalHeight;
  return across < down ? across : down;
}

GLfloat lineWidthFor(double scale) {
  GLfloat* range = core.lineWidthRange;
  if (range[1] <= 0.0f) {
    // Lines are drawn aliased (no GL_LINE_SMOOTH), so the aliased range is the one that holds.
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    // A driver that says nothing useful still draws 1-pixel lines.
    if (!(range[0] > 0.0f) || !(range[1] >= range[0])) range[0] = range[1] = 1.0f;
  }
  const GLfloat width = static_cast<GLfloat>(scale);
  return width < range[0] ? range[0] : (width > range[1] ? range[1] : width);
}

}  // namespace

void beginFrame() {
  int width = 0;
  int height = 0;
  if (platform::windowSize(&width, &height)) {
    // The game draws in its own size and shape, scaled to fit; the rest of the window is bars.
    const Viewport picture = letterbox(width, height, core.width, core.height);
    glViewport(picture.x, picture.y, picture.width, picture.height);
    core.pictureScale = pictureScaleOf(width, height, core.width, core.height);
  }
  // A line is one pixel wide whatever the viewport, so a picture scaled up would draw its
  // wireframes ever thinner against everything else; they widen with the picture instead.
  glLineWidth(lineWidthFor(core.pictureScale));
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  // Clearing ignores the viewport (there is no scissor), so this blacks the bars as well.
  // Colour only: the window has no depth buffer (see window.cpp).
  glClear(GL_COLOR_BUFFER_BIT);
  if (core.enabledOptions & QeOptionLighting) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat headlight[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, headlight);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_LIGHTING);
  }
}

void FrameRateTitle::follow(long framesDrawn) {
  const double now = core.frameTime;
  if (!(core.enabledOptions & QeOptionFpsInTitle) || now - time < 1.0) return;
  char title[512];
  szfmt(title, sizeof title, "%s - %.0f fps", core.title.c_str(),
        static_cast<double>(framesDrawn - frame) / (now - time));
  platform::setWindowTitle(title);
  frame = framesDrawn;
  time = now;
}

int logicalWidth() { return core.width; }
int logicalHeight() { return core.height; }
double pictureScale() { return core.pictureScale; }

}  // namespace engine

using engine::core;

int qeWindowTitle(const char* title) {
  core.title = title ? title : "";
  engine::platform::setWindowTitle(core.title.c_str());
  return 0;
}

int qeWindowSize(int width, int height) {
  if (width <= 0 || height <= 0) return -1;
  core.width = width;
  core.height = height;
  engine::platform::setWindowSize(width, height);
  return 0;
}

int qeOptionTurnOff(unsigned options) {
  core.enabledOptions &= ~options;
  if (options & QeOptionMousePointer) engine::platform::showMousePointer(false);
  if (options & QeOptionFpsInTitle) engine::platform::setWindowTitle(core.title.c_str());
  return 0;
}

int qeGetWindowSize(float* width, float* height) {
  int w = 0;
  int h = 0;
  // A window with no area (being resized, say) has no shape to fit a projection to.
  if (!width || !height || !engine::platform::windowSize(&w, &h) || w <= 0 || h <= 0) return -1;
  *width = static_cast<float>(w);
  *height = static_cast<float>(h);
  return 0;
}
