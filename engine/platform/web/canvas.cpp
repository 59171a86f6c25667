// The page's canvas and its WebGL context. The page sizes the canvas to fill the browser's
// window, or the part of it the touch controls leave; its drawing buffer follows at the
// screen's own pixels (devicePixelRatio), as far as WebGL allows, and the core fits the
// picture into it as into a desktop window.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <webgl/webgl1.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/web/web.h"

namespace engine::platform {
namespace {

constexpr const char* Canvas = "#canvas";

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;

// The canvas's size in CSS pixels, and the screen's device pixels to a CSS pixel, that the
// drawing buffer was last fitted at.
double fittedWidth = 0.0;
double fittedHeight = 0.0;
double fittedRatio = 0.0;

// Shrinks width by height, keeping its shape, until it fits in mostWidth by mostHeight.
void fitWithin(int& width, int& height, int mostWidth, int mostHeight) {
  if (width <= mostWidth && height <= mostHeight) return;
  const double scale =
      std::min(static_cast<double>(mostWidth) / width, static_cast<double>(mostHeight) / height);
  width = std::max(1, static_cast<int>(std::floor(width * scale)));
  height = std::max(1, static_cast<int>(std::floor(height * scale)));
}

// Gives the drawing buffer the canvas's size on the screen in device pixels, or the largest of
// its shape that WebGL draws to here: a huge page on a screen of many pixels asks for more, and
// the browser then stretches the buffer over the canvas, the picture letterboxed in it as in a
// smaller window. Returns whether it changed.
bool fitCanvas() {
  double cssWidth = 0.0;
  double cssHeight = 0.0;
  if (emscripten_get_element_css_size(Canvas, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) {
    return false;
  }
  const double ratio = emscripten_get_device_pixel_ratio();
  fittedWidth = cssWidth;
  fittedHeight = cssHeight;
  fittedRatio = ratio;
  int width = static_cast<int>(std::lround(cssWidth * ratio));
  int height = static_cast<int>(std::lround(cssHeight * ratio));
  GLint viewport[2] = {0, 0};
  GLint renderbuffer = 0;
  emscripten_glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  emscripten_glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  fitWithin(width, height, std::min(viewport[0], renderbuffer),
            std::min(viewport[1], renderbuffer));
  int oldWidth = 0;
  int oldHeight = 0;
  emscripten_get_canvas_element_size(Canvas, &oldWidth, &oldHeight);
  if (width == oldWidth && height == oldHeight) return false;
  // The browser may give a smaller buffer than the canvas still (Chromium bounds its area):
  // the canvas is then made the buffer's size, so that the core draws to the pixels there are.
  for (int tries = 0; tries < 3; ++tries) {
    emscripten_set_canvas_element_size(Canvas, width, height);
    int bufferWidth = 0;
    int bufferHeight = 0;
    emscripten_webgl_get_drawing_buffer_size(context, &bufferWidth, &bufferHeight);
    if (bufferWidth >= width && bufferHeight >= height) break;
    fitWithin(width, height, bufferWidth, bufferHeight);
  }
  return true;
}

// Whether the canvas's size on the page differs from the one it was fitted at.
bool canvasResized() {
  double cssWidth = 0.0;
  double cssHeight = 0.0;
  return emscripten_get_element_css_size(Canvas, &cssWidth, &cssHeight) ==
             EMSCRIPTEN_RESULT_SUCCESS &&
         (cssWidth != fittedWidth || cssHeight != fittedHeight);
}

EM_BOOL resized(int, const EmscriptenUiEvent*, void*) {
  if (fitCanvas()) backend::report(Event{Event::Kind::Redraw});
  return EM_FALSE;
}

// clang-format off
EM_JS(void, setPageTitle, (const char* title), {
  document.title = UTF8ToString(title);
});

EM_JS(void, setCanvasCursor, (int visible), {
  document.getElementById("canvas").style.cursor = visible ? "" : "none";
});

// The whole page goes full screen, so that it stays black around the letterboxed picture.
// Asked from a frame's turn, just after the key that asked for it, which lets the page go.
EM_JS(void, togglePageFullScreen, (), {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(function() {});
  } else {
    document.documentElement.requestFullscreen().catch(function(error) {
      console.warn("full screen refused: " + error.message);
    });
  }
});
// clang-format on

}  // namespace

bool backend::openCanvas(const char* programName, bool fullScreen) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // What a desktop window's double-buffered RGB context without depth is.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.majorVersion = 1;
  attributes.minorVersion = 0;
  context = emscripten_webgl_create_context(Canvas, &attributes);
  if (context <= 0) {
    writeLog((std::string(programName) + ": the browser gives no WebGL to draw with").c_str());
    context = 0;
    return false;
  }
  emscripten_webgl_make_context_current(context);
  fitCanvas();
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, resized);
  if (fullScreen) togglePageFullScreen();
  return true;
}

void backend::followCanvas() {
  // A window moved to a screen of other pixels keeps its size in CSS pixels, so no resize
  // comes: the ratio alone says so. Nor does one come when the page gives the picture less of
  // the window, as it does to show the touch controls below it. Both cost next to nothing to
  // read while the page's layout stands.
  if (context != 0 && (emscripten_get_device_pixel_ratio() != fittedRatio || canvasResized()) &&
      fitCanvas()) {
    backend::report(Event{Event::Kind::Redraw});
  }
}

void backend::closeCanvas() {
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  if (context != 0) emscripten_webgl_destroy_context(context);
  context = 0;
  fittedWidth = 0.0;
  fittedHeight = 0.0;
  fittedRatio = 0.0;
}

bool backend::windowAlive() { return context != 0; }

void backend::readDrawnPixels(int width, int height, unsigned char* rgb) {
  // WebGL reads RGBA only; the drawing buffer is what GL calls the back buffer until the
  // turn hands control back to the browser.
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (size_t i = 0, pixels = rgba.size() / 4; i < pixels; ++i) {
    rgb[3 * i] = rgba[4 * i];
    rgb[3 * i + 1] = rgba[4 * i + 1];
    rgb[3 * i + 2] = rgba[4 * i + 2];
  }
}

void setWindowTitle(const char* title) { setPageTitle(title != nullptr ? title : ""); }

// The page fills the browser's window whatever size the game asks for; the core fits the
// picture into it.
void setWindowSize(int, int) {}

// The page names its icon itself (its favicon, the same drawing).
void setWindowIcon(const char*, const char*) {}

void showMousePointer(bool visible) { setCanvasCursor(visible ? 1 : 0); }

void toggleFullScreen() { togglePageFullScreen(); }

// A page's frames are always shown at the display's refresh.
bool requestVsync(bool) { return true; }
// The browser paces a page's frames itself, and does not say at what rate.
double displayRefreshRate() { return 0.0; }

// What the turn drew is shown when it hands control back to the browser; the GL's last batch
// is handed to WebGL first.
void presentFrame() { glFlush(); }

bool windowSize(int* width, int* height) {
  if (context == 0) return false;
  return emscripten_get_canvas_element_size(Canvas, width, height) == EMSCRIPTEN_RESULT_SUCCESS;
}

}  // namespace engine::platform
