// The window and its GL context, through freeglut's Win32 side: opening and closing, title,
// size (at the display's scale), full screen, the pointer, visibility, presenting frames. A
// window procedure of ours stands in front of freeglut's for what freeglut passes over: the
// keyboard's focus coming and going, the Pause key, a move to a display of another scale, and
// the Alt key's menu, whose modal loop would stop the game's frames.
#include <GL/freeglut.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/desktopScale.h"
#include "engine/platform/windows/win32.h"

namespace engine::platform {
namespace {

struct WindowState {
  bool open = false;  // glutInit has run and the window was made
  int window = 0;
  HWND handle = nullptr;
  bool closed = false;    // by the user: freeglut has destroyed the window and its context
  bool visible = true;    // not minimised or hidden
  int windowedWidth = 0;  // the size to go back to from full screen
  int windowedHeight = 0;
  bool fullScreenPending = false;  // --fullscreen, until the window is on the screen
  // How many times larger than asked the display wants windows, and the work area they must fit.
  double desktopScale = 1.0;
  int screenWidth = 0;
  int screenHeight = 0;
};

WindowState state;
// freeglut's own window procedure, which ours hands every message on to.
WNDPROC freeglutProcedure = nullptr;
// How Windows said the window should show first (WinMain's show mode).
int firstShow = SW_SHOWNORMAL;
// For freeglut's error function, which may run before the window exists.
std::string programName = "game";

// freeglut calls this for errors it cannot recover from; it must not return.
void onGlutError(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  std::fprintf(stderr, "%s: freeglut: %s\n", programName.c_str(), message);
  backend::endNow(1);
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

// freeglut on Windows reports a minimised or hidden window as hidden; Windows does not say
// when one is covered.
void onWindowStatus(int status) {
  const bool visible = status != GLUT_HIDDEN && status != GLUT_FULLY_COVERED;
  if (visible == state.visible) return;
  state.visible = visible;
  backend::report({visible ? Event::Kind::WindowShown : Event::Kind::WindowHidden});
}

LRESULT CALLBACK onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      backend::report({Event::Kind::FocusGained});
      break;
    case WM_KILLFOCUS:
      backend::report({Event::Kind::FocusLost});
      backend::releaseKeysUpNow();
      break;
    // freeglut reports no Pause key (its release comes as a character no key stands for).
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (wParam == VK_PAUSE) {
        if (message == WM_KEYDOWN) {
          backend::pressKey(Key::Pause);
        } else {
          backend::releaseKey(Key::Pause);
        }
      }
      break;
    // Alt or F10 alone would open the window's menu, whose loop holds every frame until it
    // closes. Alt+F4 still closes the window: that is another command.
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    // Moved to a display of another scale: the size Windows proposes for it there.
    case WM_DPICHANGED:
      if (glutGet(GLUT_FULL_SCREEN) == 0) {
        const RECT* proposed = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, proposed->left, proposed->top,
                     proposed->right - proposed->left, proposed->bottom - proposed->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    default:
      break;
  }
  return freeglutProcedure != nullptr
             ? CallWindowProcA(freeglutProcedure, window, message, wParam, lParam)
             : DefWindowProcA(window, message, wParam, lParam);
}

// The dots per inch of the display the window opens on: the system's, which a program aware of
// each display's own scale reads from Windows 10 on; before, the screen's device context says.
double systemDpi() {
  using DpiForSystem = UINT(WINAPI*)();
  const auto forSystem = backend::functionCast<DpiForSystem>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem"));
  if (forSystem != nullptr) return forSystem();
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi;
}

// The display's scale, as a desktop's on Linux: from 144 dpi (150 %) up, the window opens at
// the multiple of the game's size in quarter steps that fits the work area.
void readDesktopScale() {
  state.desktopScale = desktop::desktopScale(systemDpi(), nullptr);
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) != 0) {
    state.screenWidth = work.right - work.left;
    state.screenHeight = work.bottom - work.top;
  }
}

double sizeMultiple(int width, int height) {
  return desktop::windowMultiple(state.desktopScale, width, height, state.screenWidth,
                                 state.screenHeight);
}

// Our window procedure in front of freeglut's; the focus it may already have had from freeglut's
// showing it is reported as if it had come now.
void watchWindow(HWND handle) {
  state.handle = handle;
  if (handle == nullptr) return;
  freeglutProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(onMessage)));
  if (GetFocus() == handle) backend::report({Event::Kind::FocusGained});
}

// As the shortcut or the program that started this one asked: minimised or maximised. Any other
// show mode is freeglut's own first showing.
void showAsAsked(HWND handle) {
  if (handle == nullptr) return;
  switch (firstShow) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      ShowWindow(handle, SW_SHOWMINNOACTIVE);
      break;
    case SW_SHOWMAXIMIZED:
      ShowWindow(handle, SW_SHOWMAXIMIZED);
      break;
    default:
      break;
  }
}

}  // namespace

void showFirstAs(int showMode) { firstShow = showMode; }

bool backend::windowAlive() { return state.window != 0 && !state.closed; }

HWND backend::windowHandle() { return windowAlive() ? state.handle : nullptr; }

bool backend::openWindow(int argc, char** argv, const char* name, int width, int height,
                         bool fullScreen) {
  programName = name != nullptr ? name : "game";
  glutInitErrorFunc(onGlutError);
  // freeglut's Windows side takes DISPLAY, which an X server on Windows (or wine) sets to an X
  // display's name, for the name of a Windows display device, and warns that it has none such.
  // The program has no use for it.
  if (std::getenv("DISPLAY") != nullptr) _putenv("DISPLAY=");
  // glutInit removes the options it knows from the array; keep the caller's intact.
  std::vector<char*> args;
  for (int i = 0; i < argc && argv != nullptr; ++i) args.push_back(argv[i]);
  if (args.empty()) args.push_back(programName.data());
  int glutArgc = static_cast<int>(args.size());
  args.push_back(nullptr);
  glutInit(&glutArgc, args.data());
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  // No depth buffer: every camera the game draws under turns depth testing off.
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  readDesktopScale();
  const double multiple = sizeMultiple(width, height);
  glutInitWindowSize(desktop::scaledSide(width, multiple), desktop::scaledSide(height, multiple));
  state.open = true;
  state.window = glutCreateWindow("");
  if (state.window <= 0) {
    writeLog((programName + ": cannot create the window").c_str());
    closeWindow();
    return false;
  }
  // freeglut names no window handle; its context is current on the window's device context.
  watchWindow(WindowFromDC(wglGetCurrentDC()));
  glutDisplayFunc(onDisplay);
  glutReshapeFunc(onReshape);
  glutCloseFunc(onClose);
  glutWindowStatusFunc(onWindowStatus);
  showAsAsked(state.handle);
  // A full-screen request made before freeglut has handled the new window's first messages
  // comes to nothing, so it waits for the first turn of them.
  state.fullScreenPending = fullScreen;
  return true;
}

void backend::closeWindow() {
  if (!state.open) return;
  if (windowAlive()) glutDestroyWindow(state.window);
  glutExit();
  state = WindowState{};
  freeglutProcedure = nullptr;
}

void backend::pumpWindowEvents() {
  if (!state.open || !windowAlive()) return;
  glutMainLoopEvent();
  if (state.fullScreenPending && windowAlive()) {
    state.fullScreenPending = false;
    platform::toggleFullScreen();
  }
}

void toggleFullScreen() {
  if (!backend::windowAlive()) return;
  if (glutGet(GLUT_FULL_SCREEN) == 0) {
    int width = 0;
    int height = 0;
    if (!windowSize(&width, &height)) return;
    state.windowedWidth = width;
    state.windowedHeight = height;
    glutFullScreen();
    return;
  }
  glutLeaveFullScreen();
  if (state.windowedWidth > 0 && state.windowedHeight > 0) {
    glutReshapeWindow(state.windowedWidth, state.windowedHeight);
  }
}

void setWindowTitle(const char* title) {
  if (!backend::windowAlive() || state.handle == nullptr) return;
  // The title is UTF-8; freeglut's call would take it in the system's code page.
  std::wstring wide;
  std::string reason;
  if (backend::widen(title != nullptr ? title : "", wide, reason)) {
    SetWindowTextW(state.handle, wide.c_str());
  }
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
  *width = glutGet(GLUT_WINDOW_WIDTH);
  *height = glutGet(GLUT_WINDOW_HEIGHT);
  return true;
}

}  // namespace engine::platform
