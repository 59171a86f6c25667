// What the engine core needs from a platform backend: a window with a GL context, events,
// a clock, sound playback, textures and a log. The real backend (engine/platform/) is built
// on freeglut, X11, SDL2_mixer and stb; the tests link a scripted stand-in instead.
// Nothing outside engine/ and the tests' stand-in includes this.
#pragma once

namespace engine::platform {

// Opens the window (not yet titled) with its GL context and starts audio. Without a display
// it prints one line and ends the process with status 1 (the window library allows no
// return from there); other window failures return false. Audio trouble is never fatal.
bool start(int argc, char** argv, int width, int height);
// Releases sounds, textures, audio and the window.
void stop();

void setWindowTitle(const char* title);
void setWindowSize(int width, int height);
void showMousePointer(bool visible);
// Asks the driver to sync presentation with the display. Returns true when it accepted.
bool requestVsync(bool on);

// Handles pending window and game-controller events, feeding keys and pads to the core's
// buttons. Returns false once the window has been closed, Esc pressed or the process asked
// to end (Ctrl-C, a termination signal).
bool pumpEvents();
// Shows the frame just drawn.
void presentFrame();
// Keeps a copy of the frame just drawn, before it is presented. (Reading the front buffer
// later is no good: software GLX has none to read.)
bool captureFrame();
// Writes the last captured frame as a PNG.
bool writeScreenshot(const char* path);
// Drawable size of the window in pixels; false when there is none.
bool windowSize(int* width, int* height);
// False while the window is minimised, hidden or wholly covered: a frame drawn then would
// not be seen.
bool windowVisible();

// Monotonic seconds, from an arbitrary origin.
double now();
// Sleeps until now() reaches the given time; returns at once when it has passed.
void sleepUntil(double time);

// Sound and image registries, by name. path is already resolved against the program folder.
int loadSound(const char* name, unsigned flags, const char* path);
int playSound(const char* name);
int loadImage(const char* name, const char* path);
int bindTexture(const char* name);

// One complete log line, without its newline.
void writeLog(const char* line);

}  // namespace engine::platform
