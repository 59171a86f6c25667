// Asking the GL driver to wait for the display's refresh when presenting, through whichever
// of GLX's three swap-control extensions it offers, and the refresh rate it waits for.
#include <GL/glx.h>

#include <cstdint>

#include "engine/platform/x11/x11.h"

namespace engine::platform::backend {
namespace {

template <typename Function>
Function glxFunction(const char* name) {
  return reinterpret_cast<Function>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

bool os::setSwapInterval(int interval) {
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (display == nullptr || drawable == 0) return false;
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  if (hasExtension(extensions, "GLX_EXT_swap_control")) {
    auto swapInterval = glxFunction<void (*)(Display*, GLXDrawable, int)>("glXSwapIntervalEXT");
    if (swapInterval != nullptr) {
      swapInterval(display, drawable, interval);
      return true;
    }
  }
  if (hasExtension(extensions, "GLX_MESA_swap_control")) {
    auto swapInterval = glxFunction<int (*)(unsigned)>("glXSwapIntervalMESA");
    if (swapInterval != nullptr && swapInterval(static_cast<unsigned>(interval)) == 0) return true;
  }
  if (hasExtension(extensions, "GLX_SGI_swap_control")) {
    // SGI's form refuses 0, so it can only turn sync on.
    auto swapInterval = glxFunction<int (*)(int)>("glXSwapIntervalSGI");
    if (swapInterval != nullptr && swapInterval(interval) == 0) return true;
  }
  return false;
}

// The rate GLX's sync-control extension counts the display's refreshes at.
double os::refreshRate() {
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (display == nullptr || drawable == 0) return 0.0;
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  if (!hasExtension(extensions, "GLX_OML_sync_control")) return 0.0;
  auto mscRate =
      glxFunction<Bool (*)(Display*, GLXDrawable, int32_t*, int32_t*)>("glXGetMscRateOML");
  int32_t numerator = 0;
  int32_t denominator = 0;
  if (mscRate == nullptr || !mscRate(display, drawable, &numerator, &denominator) ||
      numerator <= 0 || denominator <= 0) {
    return 0.0;
  }
  return static_cast<double>(numerator) / denominator;
}

}  // namespace engine::platform::backend
