// Asking the GL driver to wait for the display's refresh when presenting, through WGL's swap
// control extension (wglSwapIntervalEXT), which the driver names in its WGL extension list; and
// the refresh rate it waits for.
#include <windows.h>

#include "engine/gl.h"
#include "engine/platform/freeglut/desktop.h"
#include "engine/platform/win32/win32.h"

namespace engine::platform::backend {
namespace {

template <typename Function>
Function wglFunction(const char* name) {
  return functionCast<Function>(wglGetProcAddress(name));
}

// The WGL extensions, from whichever of the two calls that list them the driver has; a driver
// may also name them among GL's own.
bool offersSwapControl() {
  const char* wgl = nullptr;
  if (auto listEXT = wglFunction<const char*(WINAPI*)()>("wglGetExtensionsStringEXT")) {
    wgl = listEXT();
  } else if (auto listARB = wglFunction<const char*(WINAPI*)(HDC)>("wglGetExtensionsStringARB")) {
    wgl = listARB(wglGetCurrentDC());
  }
  const char* gl = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return hasExtension(wgl, "WGL_EXT_swap_control") || hasExtension(gl, "WGL_EXT_swap_control");
}

}  // namespace

bool os::setSwapInterval(int interval) {
  if (wglGetCurrentContext() == nullptr || !offersSwapControl()) return false;
  auto swapInterval = wglFunction<BOOL(WINAPI*)(int)>("wglSwapIntervalEXT");
  return swapInterval != nullptr && swapInterval(interval) != 0;
}

double os::refreshRate() {
  const HDC dc = wglGetCurrentDC();
  if (dc == nullptr) return 0.0;
  // 0 and 1 stand for the hardware's default rate, which the call does not name.
  const int hertz = GetDeviceCaps(dc, VREFRESH);
  return hertz > 1 ? hertz : 0.0;
}

}  // namespace engine::platform::backend
