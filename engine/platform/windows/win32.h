// The Windows platform's own parts: the window and its keys through freeglut's Win32 side, and
// what freeglut does not tell (the keyboard's focus, the Pause key, the display's scale) from
// Windows itself; text between the engine's UTF-8 and Windows' UTF-16; where the program's words
// go without a console. Nothing outside engine/platform/windows/ includes this.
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

// The window (window.cpp), made by freeglut, whose messages ours sees first.
bool openWindow(int argc, char** argv, const char* programName, int width, int height,
                bool fullScreen);
void closeWindow();
// The window's handle while it is open, else null.
HWND__* windowHandle();
// Handles the window's pending messages; freeglut's callbacks and ours report what they mean.
void pumpWindowEvents();

// The keys (keyboard.cpp), bound once the window exists: freeglut's key callbacks, with the
// Pause key and the keys' real state from Windows.
void startKeyboard();
void stopKeyboard();
// A key seen going down or up: reported when it changes what is held, so an auto-repeat or a
// second release is no event.
void pressKey(Key key);
void releaseKey(Key key);
// Lets go of every key held, as when the window closes.
void releaseAllKeys();
// A key let go while another window had the focus never reaches ours: this asks Windows which
// of the keys held are really still down.
void releaseKeysUpNow();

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
