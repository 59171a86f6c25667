// The window, its GL context and keys (freeglut on X11), full screen and visibility, plus
// the clock, screenshots and the log.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform.h"
#include "engine/platform/backend.h"
#include "engine/qe.h"

namespace engine::platform {
namespace {

// One GLUT key and the button it holds. keysym names the physical key, to ask the X server
// whether it is still down; 'r' and 'R' share one.
struct KeyBinding {
  bool special = false;
  int glutKey = 0;
  int button = 0;
  KeySym keysym = 0;
};

constexpr KeyBinding KeyBindings[] = {
    {true, GLUT_KEY_UP, QeButtonFire, XK_Up},
    {true, GLUT_KEY_DOWN, QeButtonThrust, XK_Down},
    {true, GLUT_KEY_LEFT, QeButtonTurnLeft, XK_Left},
    {true, GLUT_KEY_RIGHT, QeButtonTurnRight, XK_Right},
    {false, ' ', QeButtonStart, XK_space},
    {false, 'r', QeButtonReset, XK_r},
    {false, 'R', QeButtonReset, XK_r},
};
constexpr int KeyBindingCount = static_cast<int>(sizeof KeyBindings / sizeof KeyBindings[0]);
constexpr unsigned char EscapeKey = 27;

struct WindowState {
  bool started = false;
  int window = 0;
  bool closed = false;    // by the user: freeglut has destroyed the window and its context
  bool quit = false;      // Esc, or the process asked to end
  bool visible = true;    // not minimised, hidden or wholly covered
  int windowedWidth = 0;  // the size to go back to from full screen
  int windowedHeight = 0;
  // Our own X connection, only for reading the keymap.
  Display* keymapDisplay = nullptr;
  KeyCode keycodes[KeyBindingCount] = {};
  bool held[KeyBindingCount] = {};
  // The last frame kept for a screenshot: top-down RGB rows.
  std::vector<unsigned char> capture;
  int captureWidth = 0;
  int captureHeight = 0;
};

WindowState state;

// freeglut calls this for errors it cannot recover from; it must not return.
void onGlutError(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  if (std::strstr(message, "open display") != nullptr) {
    std::fputs(
        "vorlane: cannot open the display (no X server): run it from a desktop session or "
        "under xvfb-run\n",
        stderr);
  } else {
    std::fprintf(stderr, "vorlane: freeglut: %s\n", message);
  }
  std::fflush(nullptr);
  std::_Exit(1);
}

int findKey(bool special, int glutKey) {
  for (int i = 0; i < KeyBindingCount; ++i) {
    if (KeyBindings[i].special == special && KeyBindings[i].glutKey == glutKey) return i;
  }
  return -1;
}

bool buttonHeldByAnyKey(int button) {
  for (int i = 0; i < KeyBindingCount; ++i) {
    if (state.held[i] && KeyBindings[i].button == button) return true;
  }
  return false;
}

void pressKey(int index) {
  state.held[index] = true;
  input::setHeld(KeyBindings[index].button, ButtonSource::Keyboard, true);
}

// Releases the physical key behind a binding: Shift pressed or let go during a hold changes
// whether GLUT reports 'r' or 'R' on release.
void releaseKey(int index) {
  for (int i = 0; i < KeyBindingCount; ++i) {
    if (KeyBindings[i].keysym == KeyBindings[index].keysym) state.held[i] = false;
  }
  const int button = KeyBindings[index].button;
  if (!buttonHeldByAnyKey(button)) input::setHeld(button, ButtonSource::Keyboard, false);
}

void onKeyDown(unsigned char key, int, int) {
  if (key == EscapeKey) {
    state.quit = true;
    return;
  }
  const int index = findKey(false, key);
  if (index >= 0) pressKey(index);
}

void onKeyUp(unsigned char key, int, int) {
  const int index = findKey(false, key);
  if (index >= 0) releaseKey(index);
}

// F11 belongs to the window, not to the game: it is no button and reaches no counter.
void toggleFullScreen() {
  if (glutGet(GLUT_FULL_SCREEN) == 0) {
    state.windowedWidth = glutGet(GLUT_WINDOW_WIDTH);
    state.windowedHeight = glutGet(GLUT_WINDOW_HEIGHT);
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

void onSpecialDown(int key, int, int) {
  if (key == GLUT_KEY_F11) {
    toggleFullScreen();
    return;
  }
  const int index = findKey(true, key);
  if (index >= 0) pressKey(index);
}

void onSpecialUp(int key, int, int) {
  const int index = findKey(true, key);
  if (index >= 0) releaseKey(index);
}

void onClose() {
  state.closed = true;
  for (bool& held : state.held) held = false;
  input::releaseAll(ButtonSource::Keyboard);
}

// The core draws and presents from its own loop.
void onDisplay() {}

// freeglut reports a minimised window as hidden, and one under others as fully covered.
void onWindowStatus(int status) {
  state.visible = status != GLUT_HIDDEN && status != GLUT_FULLY_COVERED;
}

void openKeymapDisplay() {
  // The same server freeglut talks to, even when it was named with -display.
  Display* glutDisplay = glXGetCurrentDisplay();
  state.keymapDisplay =
      XOpenDisplay(glutDisplay != nullptr ? XDisplayString(glutDisplay) : nullptr);
  if (state.keymapDisplay == nullptr) return;
  for (int i = 0; i < KeyBindingCount; ++i) {
    state.keycodes[i] = XKeysymToKeycode(state.keymapDisplay, KeyBindings[i].keysym);
  }
}

// freeglut sends no focus-lost event, so a key let go over another window never arrives
// as a release: ask the server which keys are really down.
void releaseKeysUpOnServer() {
  if (state.keymapDisplay == nullptr) return;
  bool anyHeld = false;
  for (bool held : state.held) anyHeld = anyHeld || held;
  if (!anyHeld) return;
  char keymap[32] = {};
  XQueryKeymap(state.keymapDisplay, keymap);
  for (int i = 0; i < KeyBindingCount; ++i) {
    const unsigned code = state.keycodes[i];
    if (!state.held[i] || code == 0) continue;
    const bool down = (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8)) & 1u;
    if (!down) releaseKey(i);
  }
}

void registerCallbacks() {
  glutDisplayFunc(onDisplay);
  glutCloseFunc(onClose);
  glutKeyboardFunc(onKeyDown);
  glutKeyboardUpFunc(onKeyUp);
  glutSpecialFunc(onSpecialDown);
  glutSpecialUpFunc(onSpecialUp);
  glutWindowStatusFunc(onWindowStatus);
  // Per window; glutSetKeyRepeat would change the whole X server's setting.
  glutIgnoreKeyRepeat(1);
}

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

void logScreenshotFailure(const char* path, const char* reason) {
  writeLog(("screenshot: cannot write " + std::string(path) + ": " + reason).c_str());
}

// RGB rows as GL hands them: bottom-up.
void readGlPixels(GLenum buffer, int width, int height, std::vector<unsigned char>& pixels) {
  GLint readBuffer = GL_BACK;
  GLint packAlignment = 4;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glReadBuffer(static_cast<GLenum>(readBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
}

}  // namespace

bool backend::windowAlive() { return state.window != 0 && !state.closed; }

bool start(int argc, char** argv, int width, int height) {
  if (state.started) return backend::windowAlive();
  // Must come before glutInit: without it a missing display ends the process there.
  glutInitErrorFunc(onGlutError);
  // glutInit removes the options it knows from the array; keep the caller's intact.
  std::vector<char*> args;
  for (int i = 0; i < argc && argv != nullptr; ++i) args.push_back(argv[i]);
  static char fallbackName[] = "vorlane";
  if (args.empty()) args.push_back(fallbackName);
  int glutArgc = static_cast<int>(args.size());
  args.push_back(nullptr);
  glutInit(&glutArgc, args.data());
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
  glutInitWindowSize(width, height);
  state.started = true;
  state.window = glutCreateWindow("");
  if (state.window <= 0) {
    writeLog("vorlane: cannot create the window");
    stop();
    return false;
  }
  registerCallbacks();
  openKeymapDisplay();
  backend::expectSdlStart();
  return true;
}

void stop() {
  if (!state.started) return;
  backend::finishSdl();
  backend::stopPads();
  backend::stopAudio();
  const bool alive = backend::windowAlive();
  backend::releaseImages(alive);
  if (alive) glutDestroyWindow(state.window);
  glutExit();
  if (state.keymapDisplay != nullptr) XCloseDisplay(state.keymapDisplay);
  input::releaseAll(ButtonSource::Keyboard);
  state = WindowState{};
}

void setWindowTitle(const char* title) {
  if (backend::windowAlive()) glutSetWindowTitle(title != nullptr ? title : "");
}

void setWindowSize(int width, int height) {
  if (backend::windowAlive()) glutReshapeWindow(width, height);
}

void showMousePointer(bool visible) {
  if (backend::windowAlive()) glutSetCursor(visible ? GLUT_CURSOR_INHERIT : GLUT_CURSOR_NONE);
}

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
    if (swapInterval != nullptr && swapInterval(interval) == 0) return true;
  }
  if (hasExtension(extensions, "GLX_SGI_swap_control")) {
    // SGI's form refuses 0, so it can only turn sync on.
    auto swapInterval = glxFunction<int (*)(int)>("glXSwapIntervalSGI");
    if (swapInterval != nullptr && swapInterval(interval) == 0) return true;
  }
  return false;
}

bool pumpEvents() {
  if (!state.started) return false;
  if (!state.closed) glutMainLoopEvent();
  releaseKeysUpOnServer();
  if (!backend::pumpSdlEvents()) state.quit = true;
  return !state.closed && !state.quit;
}

void presentFrame() {
  if (!backend::windowAlive()) return;
  glutSwapBuffers();
  // Sound and pads come up once there is something on the screen: loading SDL's sixty-odd
  // libraries beside the GL driver's, or beside the first frame's shaders, holds up both.
  backend::startExpectedSdl();
}

bool captureFrame() {
  int width = 0;
  int height = 0;
  if (!windowSize(&width, &height) || width <= 0 || height <= 0) return false;
  // Kept every frame while a screenshot is wanted, so it stays a plain read into one buffer.
  state.capture.resize(static_cast<std::size_t>(width) * height * 3);
  state.captureWidth = width;
  state.captureHeight = height;
  readGlPixels(GL_BACK, width, height, state.capture);
  return true;
}

bool writeScreenshot(const char* path) {
  if (path == nullptr) return false;
  if (state.capture.empty()) {
    logScreenshotFailure(path, "no frame was drawn");
    return false;
  }
  // GL's rows run bottom-up, PNG's top-down.
  stbi_flip_vertically_on_write(1);
  errno = 0;
  if (stbi_write_png(path, state.captureWidth, state.captureHeight, 3, state.capture.data(),
                     state.captureWidth * 3) == 0) {
    logScreenshotFailure(path, errno != 0 ? std::strerror(errno) : "PNG encoding failed");
    return false;
  }
  return true;
}

bool windowVisible() { return state.visible; }

bool windowSize(int* width, int* height) {
  if (!backend::windowAlive() || width == nullptr || height == nullptr) return false;
  *width = glutGet(GLUT_WINDOW_WIDTH);
  *height = glutGet(GLUT_WINDOW_HEIGHT);
  return true;
}

double now() {
  const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceOrigin).count();
}

void sleepUntil(double time) {
  const double remaining = time - now();
  if (!(remaining > 0.0) || !std::isfinite(remaining)) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

void writeLog(const char* line) {
  // One call, so lines from SDL's start-up thread never run into ours.
  std::fprintf(stderr, "%s\n", line != nullptr ? line : "");
}

}  // namespace engine::platform
