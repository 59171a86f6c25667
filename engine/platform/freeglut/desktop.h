// The one desktop on freeglut, for Linux (on X11) and Windows (on Win32): the window and its
// callbacks, the keyboard, the order the parts start, stop and are polled in, reading the back
// buffer. What freeglut does not do, each system's own folder gives it (x11/, win32/): those
// functions are declared here too, in `os`, and each system defines every one of them.
// Nothing outside engine/platform/ includes this.
#pragma once

#include "engine/platform/keys.h"

namespace engine::platform::backend {

// The window (window.cpp). openWindow ends the process without a display, as start() says.
bool openWindow(const char* programName, int width, int height, bool fullScreen);
void closeWindow();
// Handles the window's pending events; its callbacks report what they mean.
void pumpWindowEvents();
bool isFullScreen();

// The keys (keyboard.cpp): freeglut's key callbacks, bound once the window exists.
void startKeyboard();
void stopKeyboard();
// Lets go of the keys held that the system says are up: freeglut reports no lost focus, so a
// key let go over another window never arrives as a release.
void releaseKeysLetGoElsewhere();

// Whole-word search in a space-separated extension list, as GL drivers give them.
bool hasExtension(const char* list, const char* name);

// What each system gives the freeglut desktop.
namespace os {

// Before glutInit, which must not see a display it cannot open: Linux opens a connection of
// its own (to the environment's display) and ends the process there, with one line and
// status 1, when the display cannot be opened. After glutInit, for what freeglut changed as it
// connected.
void beforeGlutInit(const char* programName);
void afterGlutInit();
// Says what freeglut could not recover from (`message`, formatted) in one line and ends the
// process with status 1.
[[noreturn]] void glutFailed(const char* programName, const char* message);

// How many times larger than asked the desktop draws windows, and the screen (or work area)
// they must fit, in pixels; zero sides where the system does not say.
struct Screen {
  double scale = 1.0;
  int width = 0;
  int height = 0;
};
Screen screen();

// The window freeglut has just made, its GL context current and its callbacks set: the system
// watches it for what freeglut does not report (the keyboard's focus, the Pause key, the window
// destroyed by another client) and names it. windowClosing comes before glutExit, and
// windowClosed after it.
void windowMade(const char* programName);
void windowClosed();
// True once another client has destroyed the window: nothing may draw to it or ask about it.
bool windowGone();
// Around glutExit, whose clean-up asks the system about what freeglut made there: where
// freeglut's own connection has gone (killed while the display lives), its complaints of that
// are hushed for the time.
void windowClosing();
// Sets the window's title from UTF-8 where freeglut's own call would not (Windows would take it
// in the system's code page); false where freeglut's call serves.
bool setTitle(const char* title);
// Handles what the system has told beside freeglut's callbacks since the last turn.
void pumpEvents();

// Fills `down` (by Key) with the keys down at this moment, whichever window has the focus;
// false when the system cannot tell.
bool keysDown(bool (&down)[KeyCount]);

// Asks the driver to present on the display's refresh (1) or at once (0); true when it took it.
bool setSwapInterval(int interval);
// The refresh rate of the display the current GL context draws to, in Hz; 0 when unknown.
double refreshRate();

}  // namespace os

}  // namespace engine::platform::backend
