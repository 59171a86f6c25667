// What X11 gives the freeglut desktop: our own connection opened before freeglut's, the
// desktop's scale from the X resources, and the window named and watched once it is made.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/desktopScale.h"
#include "engine/platform/x11/x11.h"

namespace engine::platform::backend {
namespace {

// Standard error, while what freeglut's clean-up says goes nowhere; -1 otherwise.
int hushedError = -1;

}  // namespace

void os::beforeGlutInit(const char* programName) { watchDisplay(programName); }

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
  watchWindowConnection(glXGetCurrentDisplay());
  XFlush(display);
}

void os::windowClosed() {
  if (hushedError >= 0) {
    std::fflush(stderr);
    dup2(hushedError, STDERR_FILENO);
    close(hushedError);
    hushedError = -1;
  }
  forgetKeymap();
  unwatchDisplay();
}

bool os::windowGone() { return watchedWindowGone(); }

// Mesa's and Xlib's clean-up of freeglut's connection, once it has been killed, says on standard
// error what it cannot reach there, lines that are no news to the player: the window is gone.
void os::windowClosing() {
  if (!windowConnectionLost()) return;
  std::fflush(stderr);
  hushedError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (hushedError >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
  if (nowhere >= 0) close(nowhere);
}

bool os::setTitle(const char*) { return false; }

void os::pumpEvents() { pumpWatchedWindow(); }

}  // namespace engine::platform::backend
