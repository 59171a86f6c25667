// Where the running program's file is, as Windows tells it, with forward slashes: the engine
// joins its data paths with them, and Windows takes either.
#include <windows.h>

#include <string>

#include "engine/platform/win32/win32.h"

namespace engine::platform {

std::string programFolder(const char*, std::string& reason) {
  // Windows names no path longer than 32767 characters; the buffer grows until it fits.
  constexpr DWORD LongestPath = 32768;
  std::wstring path;
  for (DWORD size = MAX_PATH; size <= 2 * LongestPath; size *= 2) {
    path.assign(size, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
    if (length == 0) {
      reason = backend::lastSystemMessage();
      return {};
    }
    if (length < size) {
      path.resize(length);
      break;
    }
    path.clear();
  }
  if (path.empty()) {
    reason = "its path is too long";
    return {};
  }
  // A program started by a name in Windows' long form (\\?\C:\..., \\?\UNC\server\...) is named
  // in it: the plain form takes forward slashes.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() > 6 && path[5] == L':') {
    path = path.substr(4);
  }
  std::string text = backend::narrow(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return backend::folderOf(text);
}

}  // namespace engine::platform
