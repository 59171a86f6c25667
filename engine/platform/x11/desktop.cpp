// What X11 gives the freeglut desktop: our own connection opened before freeglut's, the
// desktop's scale from the X resources, and the window named and watched once it is made.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/desktopScale.h"
#include "engine/platform/x11/x11.h"

namespace engine::platform::backend {

void os::beforeGlutInit(int argc, char** argv, const char* programName) {
  watchDisplay(argc, argv, programName);
}

void os::afterGlutInit() { keepWatchingDisplay(); }

[[noreturn]] void os::glutFailed(const char* programName, const char* message) {
  // Whatever failed, it failed for that.
  if (displayGone()) reportDisplayClosed();
  // Our own connection came first; the server can still go before freeglut's.
  if (std::strstr(message, "open display") != nullptr) reportNoDisplay(programName);
  std::fprintf(stderr, "%s: freeglut: %s\n", programName, message);
  std::fflush(nullptr);
  std::_Exit(1);
}

// From our own connection, which has opened by now.
os::Screen os::screen() {
  const ScreenSettings settings = ownScreen();
  Screen screen;
  screen.scale =
      desktop::desktopScale(desktop::dpiInResources(settings.resources), std::getenv("GDK_SCALE"));
  screen.width = settings.width;
  screen.height = settings.height;
  return screen;
}

// freeglut gives the window no class (WM_CLASS) at all, and a taskbar matches a window to its
// desktop entry by that class: both parts are the program's own name, as the entry's
// StartupWMClass says. Set on our own connection: freeglut's is not ours to use.
void os::windowMade(const char* programName) {
  learnKeymap();
  Display* display = ownDisplay();
  const GLXDrawable window = glXGetCurrentDrawable();
  if (display == nullptr || window == 0) return;
  std::string name = programName;
  XClassHint hint{};
  hint.res_name = name.data();
  hint.res_class = name.data();
  XSetClassHint(display, window, &hint);
  watchWindow(window);
  XFlush(display);
}

void os::windowClosed() {
  forgetKeymap();
  unwatchDisplay();
}

bool os::windowGone() { return watchedWindowGone(); }

bool os::setTitle(const char*) { return false; }

void os::pumpEvents() { pumpWatchedWindow(); }

}  // namespace engine::platform::backend
