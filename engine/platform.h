// The one interface between the engine's portable core and a platform backend: a window
// with a GL context, the events the core reads once a frame, a clock, sound, textures, files
// and the log. The real backend (engine/platform/) is built on freeglut, X11, SDL2_mixer and
// stb; the tests link a scripted stand-in instead.
//
// The dependency runs one way: the core calls these functions, and a backend never calls
// into the core. It reports what happened as events and the core decides what they mean.
// Nothing outside engine/ and the tests' stand-in includes this.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine::platform {

// Who pressed a button. The core merges them: a button is held while any source holds it.
enum class InputDevice { Keyboard, Pad };

struct Event {
  enum class Kind {
    ButtonDown,    // `button` (an engine button id) went down on `device`
    ButtonUp,      // and came up again
    Quit,          // the window was closed, Esc pressed, or the process asked to end
    WindowHidden,  // minimised, hidden or wholly covered: a frame drawn now is not seen
    WindowShown,
    MuteKey,      // the key that mutes and unmutes all sound (M) was pressed
    PauseKey,     // the key that pauses and resumes (P, or the keyboard's Pause) was pressed
    FocusGained,  // the window has the keyboard's focus
    FocusLost,    // and lost it again
    Redraw,       // the window needs its picture again (shown, uncovered or resized)
  };
  Kind kind = Kind::Quit;
  int button = 0;
  InputDevice device = InputDevice::Keyboard;
};

// Makes the process safe to run however it was started, before anything else: descriptors 0
// to 2 open (to /dev/null where they were closed, so that no file or connection the program
// opens takes their place and receives its log lines), and writes to a reader that has gone,
// or past a file-size limit, failing with an error instead of killing the program.
void prepareProcess();

// Opens the window, with its GL context, at the given size (full screen at once when asked:
// F11 then brings the window back at that size), and then the sound device and the game
// controllers. Without a display it prints one line and ends the process with
// status 1 (the window library allows no return from there); other window failures return
// false. Sound and pad trouble is never fatal: one log line, and the game goes on without.
// programName names the program in those lines.
bool start(int argc, char** argv, const char* programName, int width, int height, bool fullScreen);
// Releases sounds, textures, pads, audio and the window.
void stop();

void setWindowTitle(const char* title);
void setWindowSize(int width, int height);
void showMousePointer(bool visible);
// Asks the driver to sync presentation with the display. Returns true when it accepted.
bool requestVsync(bool on);

// Handles the window's and the pads' pending input and appends what happened to `events`,
// in the order it happened.
void pollEvents(std::vector<Event>& events);
// Shows the frame just drawn.
void presentFrame();
// Keeps a copy of the frame just drawn, before it is presented. (Reading the front buffer
// later is no good: software GLX has none to read.)
bool captureFrame();
// Writes the last captured frame as a PNG.
bool writeScreenshot(const char* path);
// Drawable size of the window in pixels; false when there is none.
bool windowSize(int* width, int* height);

// Monotonic seconds, from an arbitrary origin.
double now();
// Sleeps until now() reaches the given time; returns at once when it has passed.
void sleepUntil(double time);

// Sound and image registries, by name. path is already resolved against the program folder.
int loadSound(const char* name, unsigned flags, const char* path);
int playSound(const char* name);
// Silences all sound, or brings it back; what plays goes on meanwhile, unheard.
void muteSound(bool muted);
// Holds every sound where it is, or lets it go on from there.
void pauseSound(bool paused);
int loadImage(const char* name, const char* path);
int bindTexture(const char* name);

// The folder the running program's file is in. invokedAs is how it was started (argv[0]),
// for where the system cannot say: a path longer than the kernel reports is still reachable
// from the folder it was started in. Empty, with `reason` set, when neither tells.
std::string programFolder(const char* invokedAs, std::string& reason);
// Whether something exists at the path (a data file, before it is opened).
bool fileExists(const char* path);

// A replay being recorded: the file is created (replacing what was there) and then written
// straight through, a frame at a time, so that what is on the disk ends at a whole frame
// whenever the program stops. On failure `reason` says why.
bool createRecording(const char* path, std::string& reason);
bool appendRecording(const unsigned char* bytes, size_t size, std::string& reason);
void closeRecording();
// Reads a whole regular file, refusing one larger than maxBytes (a replay to play).
bool readWholeFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
                   std::string& reason);

// One complete log line, without its newline.
void writeLog(const char* line);

}  // namespace engine::platform
