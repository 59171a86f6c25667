// X11's own parts of the Linux desktop, between the files of this folder: a connection of our
// own to the X server, beside freeglut's, for what freeglut does not tell (the keyboard's focus,
// the Pause key, the keymap, the window destroyed by another client, the server gone) and does
// not set (the window's class and icon). Nothing outside engine/platform/x11/ includes this.
#pragma once

#include "engine/platform/freeglut/desktop.h"

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own name for Display

namespace engine::platform::backend {

// Our own connection to the X server (displayWatch.cpp), opened before freeglut's on the
// environment's display (DISPLAY), as freeglut's is, and the
// handlers that turn the server's going away into one line and exit status 1. A display that
// cannot be opened ends the process there, with one line and status 1: no server, or the
// server's reason for refusing.
void watchDisplay(const char* programName);
// Says that there is no X server to open and ends the process with status 1.
[[noreturn]] void reportNoDisplay(const char* programName);
// After freeglut has connected: it sets an I/O error handler of its own.
void keepWatchingDisplay();
void unwatchDisplay();
// Our own connection; null when there is none.
_XDisplay* ownDisplay();
// The screen as our own connection found it when it opened: its size in pixels, and the X
// resources' text (the root window's RESOURCE_MANAGER, what `xrdb -query` prints), null when
// there are none. All zero and null without the connection.
struct ScreenSettings {
  int width = 0;
  int height = 0;
  const char* resources = nullptr;
};
ScreenSettings ownScreen();
// Watches the game's window on our own connection for what freeglut does not report: the
// keyboard's focus coming and going, the Pause key, and the window destroyed by another client.
void watchWindow(unsigned long window);
// freeglut's own connection, which made the window: killed alone, as `xkill` kills a window's
// client while the server lives on, it is the window gone, not the display.
void watchWindowConnection(_XDisplay* connection);
bool windowConnectionLost();
// The game's window as watchWindow was given it; 0 before.
unsigned long watchedWindow();
// Reports what our own connection has seen since the last call; the window destroyed is a Quit.
void pumpWatchedWindow();
// True once the game's window is gone from the server, destroyed by another client: nothing
// may draw to it or ask about it any more.
bool watchedWindowGone();
// True once the server has closed our connection: it has gone. Safe in a signal handler.
bool displayGone();
// Says that the display closed and ends the process with status 1.
[[noreturn]] void reportDisplayClosed();

// The keymap (keymap.cpp): the keys' codes on our own connection, learnt once it is open, and
// forgotten with it.
void learnKeymap();
void forgetKeymap();

}  // namespace engine::platform::backend
