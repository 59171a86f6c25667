// Text between the engine, which speaks UTF-8, and Windows, whose own calls speak UTF-16; and
// Windows' words for its error codes.
#include <windows.h>

#include <string>

#include "engine/platform/win32/win32.h"

namespace engine::platform::backend {

bool widen(const std::string& text, std::wstring& wide, std::string& reason) {
  wide.clear();
  if (text.empty()) return true;
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    reason = "the name is too long";
    return false;
  }
  const int length = static_cast<int>(text.size());
  const int needed =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (needed <= 0) {
    reason = "the name is not valid UTF-8";
    return false;
  }
  wide.resize(static_cast<size_t>(needed));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed);
  return true;
}

std::string narrow(const wchar_t* wide, size_t length) {
  if (wide == nullptr || length == 0 || length > static_cast<size_t>(INT_MAX)) return {};
  const int size = static_cast<int>(length);
  // A lone surrogate (Windows' names allow them) becomes U+FFFD: text to read, not to reopen.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string text(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, size, text.data(), needed, nullptr, nullptr);
  return text;
}

std::string narrow(const std::wstring& wide) { return narrow(wide.data(), wide.size()); }

std::string systemMessage(unsigned long error) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::string text = length > 0 ? narrow(words, length) : std::string();
  if (words != nullptr) LocalFree(words);
  // One line, without the sentence's full stop, as the C library's strerror says it.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text.empty() ? "error " + std::to_string(error) : text;
}

std::string lastSystemMessage() { return systemMessage(GetLastError()); }

}  // namespace engine::platform::backend
