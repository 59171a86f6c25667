// Win32's own parts of the Windows platform, between the files of this folder: the window's
// handle, text between the engine's UTF-8 and Windows' UTF-16, and where the program's words go
// without a console. What Win32 gives the freeglut desktop is declared in freeglut/desktop.h.
// Nothing outside engine/platform/win32/ includes this.
#pragma once

#include <string>

#include "engine/platform/backend.h"

struct HWND__;  // Windows' HWND, as <windows.h> declares it

namespace engine::platform::backend {

// A function Windows hands back by name (GetProcAddress, wglGetProcAddress), as its real type:
// through the one function type every other converts to and from.
template <typename Function, typename Found>
Function functionCast(Found found) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// The window's handle while it is open, else null (window.cpp).
HWND__* windowHandle();

// UTF-8 to UTF-16 and back (text.cpp). A string that is not valid UTF-8 (or UTF-16) gives false
// with `reason` set: a path is never guessed at.
bool widen(const std::string& text, std::wstring& wide, std::string& reason);
std::string narrow(const wchar_t* wide, size_t length);
std::string narrow(const std::wstring& wide);
// What Windows says of an error code (GetLastError's), as one line.
std::string systemMessage(unsigned long error);
// The last error's message, for the call that has just failed.
std::string lastSystemMessage();

// The title of the message boxes that show what the program wrote (console.cpp): the program's
// full name.
void nameMessageBoxes(const std::string& title);

// Ends the process at once with `status`, once what it wrote for its reader is where the reader
// can see it (finishRun): for errors deep in a library that allows no return.
[[noreturn]] void endNow(int status);

}  // namespace engine::platform::backend
