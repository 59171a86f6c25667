// What Win32 gives the freeglut desktop: a window procedure of ours in front of freeglut's for
// what freeglut passes over (the keyboard's focus coming and going, the Pause key, a move to a
// display of another scale, and the Alt key's menu, whose modal loop would stop the game's
// frames), the display's scale, the title in UTF-16 and the window's first showing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform.h"
#include "engine/platform/desktopScale.h"
#include "engine/platform/freeglut/desktop.h"
#include "engine/platform/win32/win32.h"

namespace engine::platform {
namespace {

// The game's window while it is open, else null.
HWND handle = nullptr;
// freeglut's own window procedure, which ours hands every message on to.
WNDPROC freeglutProcedure = nullptr;
// How Windows said the window should show first (WinMain's show mode).
int firstShow = SW_SHOWNORMAL;

LRESULT CALLBACK onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      backend::report({Event::Kind::FocusGained});
      break;
    case WM_KILLFOCUS:
      backend::report({Event::Kind::FocusLost});
      backend::releaseKeysLetGoElsewhere();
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
      if (!backend::isFullScreen()) {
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

// As the shortcut or the program that started this one asked: minimised or maximised. Any other
// show mode is freeglut's own first showing.
void showAsAsked() {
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

HWND backend::windowHandle() { return windowAlive() ? handle : nullptr; }

// freeglut's Windows side takes DISPLAY, which an X server on Windows (or wine) sets to an X
// display's name, for the name of a Windows display device, and warns that it has none such.
// The program has no use for it.
void backend::os::beforeGlutInit(const char*) {
  if (std::getenv("DISPLAY") != nullptr) _putenv("DISPLAY=");
}

void backend::os::afterGlutInit() {}

[[noreturn]] void backend::os::glutFailed(const char* programName, const char* message) {
  std::fprintf(stderr, "%s: freeglut: %s\n", programName, message);
  endNow(1);
}

// The display's scale, as a desktop's on Linux: from 144 dpi (150 %) up, the window opens at
// the multiple of the game's size in quarter steps that fits the work area.
backend::os::Screen backend::os::screen() {
  Screen screen;
  screen.scale = desktop::desktopScale(systemDpi(), nullptr);
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) != 0) {
    screen.width = work.right - work.left;
    screen.height = work.bottom - work.top;
  }
  return screen;
}

// Our window procedure in front of freeglut's; the focus it may already have had from freeglut's
// showing it is reported as if it had come now. freeglut names no window handle; its context is
// current on the window's device context.
void backend::os::windowMade(const char*) {
  handle = WindowFromDC(wglGetCurrentDC());
  if (handle == nullptr) return;
  freeglutProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(onMessage)));
  if (GetFocus() == handle) report({Event::Kind::FocusGained});
  showAsAsked();
}

void backend::os::windowClosed() {
  handle = nullptr;
  freeglutProcedure = nullptr;
}

bool backend::os::windowGone() { return false; }

void backend::os::windowClosing() {}

// The title is UTF-8; freeglut's call would take it in the system's code page.
bool backend::os::setTitle(const char* title) {
  if (handle == nullptr) return true;
  std::wstring wide;
  std::string reason;
  if (widen(title, wide, reason)) SetWindowTextW(handle, wide.c_str());
  return true;
}

// Windows' messages come through freeglut's pump, to our procedure first.
void backend::os::pumpEvents() {}

}  // namespace engine::platform
