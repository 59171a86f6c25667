// The window and its GL context, through freeglut: opening and closing, title, size (at the
// desktop's scale), full screen, the pointer, visibility, presenting frames. What freeglut does
// not tell, the system's own folder adds (desktop.h's `os`).
#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/desktopScale.h"
#include "engine/platform/freeglut/desktop.h"

namespace engine::platform {
namespace {

struct WindowState {
  bool open = false;  // glutInit has run and the window was made
  int window = 0;
  bool closed = false;    // by the user: freeglut has destroyed the window and its context
  bool visible = true;    // not minimised, hidden or wholly covered
  int windowedWidth = 0;  // the size to go back to from full screen
  int windowedHeight = 0;
  bool fullScreenPending = false;  // --fullscreen, until the window is on the screen
  // How many times larger than asked the desktop wants windows, and the screen they must fit.
  backend::os::Screen screen;
};

WindowState state;
// For freeglut's error function, which may run before the window exists.
std::string programName = "game";

// freeglut calls this for errors it cannot recover from; it must not return.
void onGlutError(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  backend::os::glutFailed(programName.c_str(), message);
}

void onClose() {
  state.closed = true;
  backend::releaseAllKeys();
  backend::report({Event::Kind::Quit});
}

// The core draws and presents from its own loop; a paused game draws only when asked.
void onDisplay() { backend::report({Event::Kind::Redraw}); }

void onReshape(int width, int height) {
  glViewport(0, 0, width, height);
  backend::report({Event::Kind::Redraw});
}

// freeglut reports a minimised window as hidden, and on X11 one under others as fully covered
// (Windows does not say when a window is covered).
void onWindowStatus(int status) {
  const bool visible = status != GLUT_HIDDEN && status != GLUT_FULLY_COVERED;
  if (visible == state.visible) return;
  state.visible = visible;
  backend::report({visible ? Event::Kind::WindowShown : Event::Kind::WindowHidden});
}

// The size asked for, in the desktop's own pixels: a scaled desktop's are smaller.
double sizeMultiple(int width, int height) {
  return desktop::windowMultiple(state.screen.scale, width, height, state.screen.width,
                                 state.screen.height);
}

}  // namespace

bool backend::windowAlive() { return state.window != 0 && !state.closed && !os::windowGone(); }

bool backend::openWindow(const char* name, int width, int height, bool fullScreen) {
  programName = name != nullptr ? name : "game";
  // Must come before glutInit: without it a missing display ends the process there.
  glutInitErrorFunc(onGlutError);
  os::beforeGlutInit(programName.c_str());
  // The program's name alone: freeglut takes words of a command line for its own options
  // (-display, -geometry, -iconic, -indirect...), which would be the values of the game's.
  char* args[] = {programName.data(), nullptr};
  int argCount = 1;
  glutInit(&argCount, args);
  os::afterGlutInit();
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  // No depth buffer: every camera the game draws under turns depth testing off, so one would
  // never decide a pixel, and clearing it would cost the renderer as much as the colour.
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  state.screen = os::screen();
  const double multiple = sizeMultiple(width, height);
  glutInitWindowSize(desktop::scaledSide(width, multiple), desktop::scaledSide(height, multiple));
  state.open = true;
  state.window = glutCreateWindow("");
  if (state.window <= 0) {
    writeLog((programName + ": cannot create the window").c_str());
    closeWindow();
    return false;
  }
  glutDisplayFunc(onDisplay);
  glutReshapeFunc(onReshape);
  glutCloseFunc(onClose);
  glutWindowStatusFunc(onWindowStatus);
  os::windowMade(programName.c_str());
  // A full-screen request made before freeglut has handled the new window's first events
  // comes to nothing, so it waits for the first turn of them.
  state.fullScreenPending = fullScreen;
  return true;
}

void backend::closeWindow() {
  if (!state.open) return;
  if (windowAlive()) glutDestroyWindow(state.window);
  os::windowClosing();
  glutExit();
  os::windowClosed();
  state = WindowState{};
}

void backend::pumpWindowEvents() {
  if (!state.open || !windowAlive()) return;
  glutMainLoopEvent();
  if (state.fullScreenPending && windowAlive()) {
    state.fullScreenPending = false;
    platform::toggleFullScreen();
  }
}

bool backend::isFullScreen() { return windowAlive() && glutGet(GLUT_FULL_SCREEN) != 0; }

void toggleFullScreen() {
  if (!backend::windowAlive()) return;
  if (!backend::isFullScreen()) {
    int width = 0;
    int height = 0;
    if (!windowSize(&width, &height)) return;
    state.windowedWidth = width;
    state.windowedHeight = height;
    glutFullScreen();
    return;
  }
  glutLeaveFullScreen();
  // A window manager restores the size itself; without one, so does freeglut. Asking again
  // covers managers that forget.
  if (state.windowedWidth > 0 && state.windowedHeight > 0) {
    glutReshapeWindow(state.windowedWidth, state.windowedHeight);
  }
}

void setWindowTitle(const char* title) {
  if (!backend::windowAlive()) return;
  if (title == nullptr) title = "";
  if (!backend::os::setTitle(title)) glutSetWindowTitle(title);
}

void setWindowSize(int width, int height) {
  if (!backend::windowAlive()) return;
  const double multiple = sizeMultiple(width, height);
  glutReshapeWindow(desktop::scaledSide(width, multiple), desktop::scaledSide(height, multiple));
}

void showMousePointer(bool visible) {
  if (backend::windowAlive()) glutSetCursor(visible ? GLUT_CURSOR_INHERIT : GLUT_CURSOR_NONE);
}

void presentFrame() {
  if (backend::windowAlive()) glutSwapBuffers();
}

bool windowSize(int* width, int* height) {
  if (!backend::windowAlive() || width == nullptr || height == nullptr) return false;
  const int reportedWidth = glutGet(GLUT_WINDOW_WIDTH);
  const int reportedHeight = glutGet(GLUT_WINDOW_HEIGHT);
  // Asked of a window another client has just destroyed, the server fails and freeglut hands
  // back whatever it had; the failure marks the window gone, and the answer counts only before.
  if (!backend::windowAlive()) return false;
  *width = reportedWidth;
  *height = reportedHeight;
  return true;
}

bool requestVsync(bool on) {
  return backend::windowAlive() && backend::os::setSwapInterval(on ? 1 : 0);
}

double displayRefreshRate() { return backend::windowAlive() ? backend::os::refreshRate() : 0.0; }

bool backend::hasExtension(const char* list, const char* name) {
  if (list == nullptr) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
    const bool startsWord = at == list || at[-1] == ' ';
    const bool endsWord = at[length] == ' ' || at[length] == '\0';
    if (startsWord && endsWord) return true;
  }
  return false;
}

}  // namespace engine::platform
