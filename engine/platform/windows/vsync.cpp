// Asking the GL driver to wait for the display's refresh when presenting, through WGL's swap
// control extension (wglSwapIntervalEXT), which the driver names in its WGL extension list.
#include <windows.h>

#include <cstring>

#include "engine/gl.h"
#include "engine/platform.h"
#include "engine/platform/windows/win32.h"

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
Function wglFunction(const char* name) {
  return backend::functionCast<Function>(wglGetProcAddress(name));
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

bool requestVsync(bool on) {
  if (!backend::windowAlive() || wglGetCurrentContext() == nullptr) return false;
  if (!offersSwapControl()) return false;
  auto swapInterval = wglFunction<BOOL(WINAPI*)(int)>("wglSwapIntervalEXT");
  return swapInterval != nullptr && swapInterval(on ? 1 : 0) != 0;
}

}  // namespace engine::platform
