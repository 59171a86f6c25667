// The Linux desktop's own parts: the window and its keys through freeglut, and what freeglut
// does not tell, through a connection of our own to the X server. Nothing outside
// engine/platform/linux/ includes this but the platform tests.
#pragma once

#include "engine/platform/backend.h"

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own name for Display

namespace engine::platform::backend {

// The window (window.cpp). openWindow ends the process without a display, as start() says.
bool openWindow(int argc, char** argv, const char* programName, int width, int height,
                bool fullScreen);
void closeWindow();
// Handles the window's pending events; its callbacks report what they mean.
void pumpWindowEvents();

// Our own connection to the X server (displayWatch.cpp), opened before freeglut's, and the
// handlers that turn the server's going away into one line and exit status 1. A display that
// cannot be opened ends the process there, with one line and status 1: no server, or the
// server's reason for refusing.
void watchDisplay(int argc, char** argv, const char* programName);
// Says that there is no X server to open and ends the process with status 1.
[[noreturn]] void reportNoDisplay(const char* programName);
// After freeglut has connected: it sets an I/O error handler of its own.
void keepWatchingDisplay();
void unwatchDisplay();
// Our own connection, for reading the keymap; null when there is none.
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

// The keys (keyboard.cpp), bound once the window exists.
void startKeyboard();
// A key seen going down or up, from whichever connection saw it: reported when it changes
// what is held, so a repeat or a second release is no event.
void pressKey(Key key);
void releaseKey(Key key);
void stopKeyboard();
// Lets go of every key held, as when the window closes.
void releaseAllKeys();
// freeglut reports no lost focus, so a key let go over another window never arrives as a
// release: this asks the X server which keys are really down.
void releaseKeysUpOnServer();

}  // namespace engine::platform::backend
