// Asking the GL driver to wait for the display's refresh when presenting, through whichever
// of GLX's three swap-control extensions it offers.
#include <GL/glx.h>

#include <cstring>

#include "engine/platform.h"
#include "engine/platform/linux/desktop.h"

namespace engine::platform {
namespace {

// Whole-word search in a space-separated extension list.
bool hasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
    const bool startsWord = at == list || at[-1] == ' ';
    const bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

template <typename Function>
Function glxFunction(const char* name) {
  return reinterpret_cast<Function>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

bool requestVsync(bool on) {
  if (!backend::windowAlive()) return false;
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (display == nullptr || drawable == 0) return false;
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  const int interval = on ? 1 : 0;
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

}  // namespace engine::platform
