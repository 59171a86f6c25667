// How the backend's own files reach each other. platform.cpp starts and stops the parts in
// order and gathers their events; the parts report what happens through report(). Nothing
// outside engine/platform/ includes this but the platform tests and the fuzz targets, which
// drive the pads and feed the decoders without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"

struct Mix_Chunk;
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own name for Display

namespace engine::platform::backend {

// Queues an event for the next pollEvents.
void report(const Event& event);

// The window (window.cpp). openWindow ends the process without a display, as start() says.
bool openWindow(int argc, char** argv, const char* programName, int width, int height,
                bool fullScreen);
void closeWindow();
// True while the window, and so its GL context, exists.
bool windowAlive();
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

// Opens the sound device, falling back to a silent one so that sounds still load.
void startAudio();
// Frees every sound and closes the device.
void stopAudio();

// Starts SDL's game-controller support: pads plugged in now or later report their controls.
void startPads();
// Closes every pad, letting go of its controls.
void stopPads();
// Handles SDL's pending events: pads plugged in or out, their sticks and buttons, and SDL's
// quit request (Ctrl-C, a termination signal), which it turns into a Quit event.
void pumpPads();

// Forgets every texture; deletes them from GL only while the context still exists.
void releaseImages(bool contextAlive);

// Integers of file headers, read byte by byte whatever the machine's own order.
inline uint32_t littleEndian16(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8;
}
inline uint32_t littleEndian32(const unsigned char* at) {
  return littleEndian16(at) | littleEndian16(at + 2) << 16;
}
inline uint32_t bigEndian32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// Reads a whole file; refuses one larger than maxBytes before allocating for it. On failure
// `reason` says why, for the log.
bool readFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
              std::string& reason);

// Writes bytes as the whole content of a file, never leaving a part of them under its name:
// a regular file (or none yet) is written beside it under another name and renamed over it
// once everything is on the disk; a device or a pipe named on purpose is written to as it is.
// On failure `reason` says why, for the log.
bool writeFileWhole(const char* path, const std::vector<unsigned char>& bytes, std::string& reason);

// A decoder's reason for the log, as one line of plain text: stb copies bytes of the file into
// some of its messages. Empty reasons become `fallback`.
std::string plainReason(const char* reason, const char* fallback);

// Checks a WAV file's bytes, every chunk up to its samples against the bytes there are.
// Returns false, with `reason` set, for a file that is refused.
bool checkWav(const unsigned char* bytes, size_t size, std::string& reason);

// Decodes a WAV file's bytes into a chunk of the open mixer's format, converting as needed.
// Only for bytes that checkWav has passed. Null, with `reason` set, when the bytes are refused.
Mix_Chunk* decodeSound(const unsigned char* bytes, size_t size, std::string& reason);

struct FreeDecodedPixels {
  void operator()(unsigned char* pixels) const;
};

// An image decoded to RGBA, rows top first; no pixels when it was refused.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, FreeDecodedPixels> rgba;
};
// Decodes an image file's bytes, refusing one wider or taller than maxSide from its header
// alone, before any pixel is decoded. On failure `reason` says why.
DecodedImage decodeImage(const unsigned char* bytes, size_t size, int maxSide, std::string& reason);

}  // namespace engine::platform::backend
