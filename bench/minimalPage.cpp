// The cheapest page on the site's stack: the game's canvas and WebGL context, as
// engine/platform/web/canvas.cpp opens them (WebGL 1 without alpha, depth, stencil or
// antialiasing; the drawing buffer at the canvas's size in device pixels, refitted when the
// window is resized), cleared on every one of the display's refreshes through
// emscripten_set_main_loop as engine/platform/web/platform.cpp runs the game's frames, and
// presented when each frame hands control back to the browser. bench/site.sh sets the site
// beside it.
#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* Canvas = "#canvas";

void fitCanvas() {
  double cssWidth = 0.0;
  double cssHeight = 0.0;
  if (emscripten_get_element_css_size(Canvas, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) {
    return;
  }
  const double ratio = emscripten_get_device_pixel_ratio();
  const int width = static_cast<int>(std::lround(cssWidth * ratio));
  const int height = static_cast<int>(std::lround(cssHeight * ratio));
  int oldWidth = 0;
  int oldHeight = 0;
  emscripten_get_canvas_element_size(Canvas, &oldWidth, &oldHeight);
  if (width != oldWidth || height != oldHeight) {
    emscripten_set_canvas_element_size(Canvas, width, height);
  }
}

EM_BOOL resized(int, const EmscriptenUiEvent*, void*) {
  fitCanvas();
  return EM_FALSE;
}

void frame(void*) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

int main() {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.majorVersion = 1;
  attributes.minorVersion = 0;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(Canvas, &attributes);
  if (context <= 0) {
    std::fprintf(stderr, "minimalPage: the browser gives no WebGL to draw with\n");
    return 1;
  }
  emscripten_webgl_make_context_current(context);
  fitCanvas();
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, resized);
  // Called back at each of the display's refreshes; never returns.
  emscripten_set_main_loop_arg(frame, nullptr, 0, 1);
  return 0;
}
