// The window's icon, as the taskbar, Alt+Tab and the title bar show it. A Windows program
// carries its icon in its own file, where Explorer finds it too: the build packs the icon
// generator's drawings into it (an icon resource named after the program), so the drawings
// beside the data, which the desktop's window takes, are not read here. Each size Windows
// shows is taken from the resource's nearest drawing.
#include <windows.h>

#include <string>

#include "engine/platform.h"
#include "engine/platform/win32/win32.h"

namespace engine::platform {
namespace {

HICON loadIcon(const std::wstring& name, int side) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name.c_str(), IMAGE_ICON, side,
                                       side, LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace

void setWindowIcon(const char*, const char* name) {
  HWND window = backend::windowHandle();
  if (name == nullptr || window == nullptr) return;
  std::wstring resource;
  std::string reason;
  if (!backend::widen(name, resource, reason)) return;
  HICON large = loadIcon(resource, GetSystemMetrics(SM_CXICON));
  HICON small = loadIcon(resource, GetSystemMetrics(SM_CXSMICON));
  if (large == nullptr || small == nullptr) {
    writeLog((std::string(name) + ": the window's icon: no icon " + name +
              " among the program's resources")
                 .c_str());
    return;
  }
  // Shared icons are the system's, kept for the process: never destroyed.
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

}  // namespace engine::platform
