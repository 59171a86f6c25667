// The one interface between the engine's portable core and a platform backend: a window
// with a GL context, the events the core reads once a frame, a clock, sound, textures, files
// and the log. The build picks one of three real backends under engine/platform/: the Linux
// desktop (freeglut and X11), Windows (freeglut and Win32) or the browser (emscripten and
// WebGL), all three sharing SDL2, SDL2_mixer and stb. The tests link a scripted stand-in.
//
// The dependency runs one way: the core calls these functions, and a backend never calls
// into the core. It reports what happened as events and the core decides what they mean.
// Outside engine/ only the tests' and the benchmarks' stand-ins include this, and the tests
// that drive the platform's code or its loaders on their own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#ifdef _WIN32
struct HINSTANCE__;  // Windows' HINSTANCE, as qe.h declares it
#endif

namespace engine::platform {

// The keys the platform reports, by what is printed on them: a letter is one key whatever
// the Shift. Which of them mean what is the core's to decide.
enum class Key { Up, Down, Left, Right, Space, R, P, M, Pause, Escape, F11 };
constexpr int KeyCount = static_cast<int>(Key::F11) + 1;

// A game controller's controls, in the standard layout (an Xbox pad's). The stick counts as
// pushed left or right once past its dead zone. Every pad plugged in holds them together: a
// control is down while any pad holds it.
enum class PadControl { StickLeft, StickRight, DpadLeft, DpadRight, South, East, Start, Back };
constexpr int PadControlCount = static_cast<int>(PadControl::Back) + 1;

// The controls a touch screen shows (the browser's page draws them), by what they look like
// there: the left thumb's two arrows, the right thumb's up arrow and round button, a pause
// button, and the picture itself. Each is down while a finger is on it, several at once.
enum class TouchControl { LeftArrow, RightArrow, UpArrow, RoundButton, PauseButton, Picture };
constexpr int TouchControlCount = static_cast<int>(TouchControl::Picture) + 1;

struct Event {
  enum class Kind {
    KeyDown,       // `key` went down (a held key's auto-repeat is no new press)
    KeyUp,         // and came up again, or was found up after the window lost the focus
    PadDown,       // `control` went down on one pad while no other held it
    PadUp,         // and is now held by none
    TouchDown,     // `touch` has a finger on it, where it had none
    TouchUp,       // and has none again (lifted, slid off, or the page lost the focus)
    Quit,          // the window was closed or the process asked to end
    WindowHidden,  // minimised, hidden or wholly covered: a frame drawn now is not seen
    WindowShown,
    FocusGained,  // the window has the keyboard's focus
    FocusLost,    // and lost it again
    Redraw,       // the window needs its picture again (shown, uncovered or resized)
  };
  Kind kind = Kind::Quit;
  Key key = Key::Up;
  PadControl control = PadControl::StickLeft;
  TouchControl touch = TouchControl::LeftArrow;
};

// Makes the process safe to run however it was started, before anything else: descriptors 0
// to 2 open (to /dev/null where they were closed, so that no file or connection the program
// opens takes their place and receives its log lines), and writes to a reader that has gone,
// or past a file-size limit, failing with an error instead of killing the program.
void prepareProcess();

// Opens the window, with its GL context, at the given size (full screen at once when asked:
// toggleFullScreen then brings the window back at that size; on a desktop that draws everything
// larger, at its multiple in quarter steps that fits the screen, as setWindowSize too), and then
// the sound device and the game controllers. Without a display it prints one line and ends the
// process with status 1 (the window library allows no return from there); other window failures
// return false. Sound and pad trouble is never fatal: one log line, and the game goes on without.
// programName names the program in those lines, and is all of the command line the window
// library is handed: the rest is the game's options, none of them the library's.
bool start(const char* programName, int width, int height, bool fullScreen);
// Releases sounds, textures, pads, audio and the window.
void stop();

void setWindowTitle(const char* title);
void setWindowSize(int width, int height);
// Gives the window the icon drawn at each size in `folder`, the PNGs NAME-SIZE.png (a desktop
// picks the size it shows). Without them the window has none: one log line, never a failure.
void setWindowIcon(const char* folder, const char* name);
void showMousePointer(bool visible);
// Full screen, or back to the window at the size it had before.
void toggleFullScreen();
// Asks the driver to sync presentation with the display. Returns true when it accepted.
bool requestVsync(bool on);
// How many times a second the window's display refreshes, or 0 where the system does not say.
double displayRefreshRate();

// Runs the frame loop: `turn` once a turn until it returns false. `paced`: the turns keep the
// display's time, at most one a refresh; else they run as fast as they can. On the desktop
// this loops and returns (the core paces the turns itself). A browser page must hand control
// back between frames: there the browser calls the turns back, at its display's refresh, and
// this never returns; `ended` is called after the last turn in its place, to end the run as
// the caller would have after the return.
void runFrames(bool (*turn)(void*), void (*ended)(void*), void* context, bool paced);

// Whether the platform has touch controls, which --help then lists: the browser's page, which
// shows them on a device with touch (its help lists them wherever it is read); the desktops
// have none.
bool showsTouchControls();

// Whether the program can end at the player's asking (Esc on the pause): a desktop's window
// closes and its terminal has the program back; a browser's page has nothing to quit to, so
// there Esc pauses and resumes as P does, and the pause sign says so.
bool canQuit();

// Where the player gives the program its options, which --help and a refusal then speak of: a
// command line on the desktops (--seed 2), with a terminal that reads exit statuses and a window
// manager that minimises windows; in the browser, the page's address (?seed=2), with neither.
enum class OptionsFrom { CommandLine, Address };
OptionsFrom optionsFrom();

// Whether a game is being played: its frames running on the screen, unpaused, with a control
// used lately or a replay playing (the core's judgement: the engine knows no game's screens).
// Told when it changes. The browser keeps the screen awake meanwhile, where it can (a pad moves
// nothing a system's idle timer sees); the desktops leave the screen to the system.
void showPlaying(bool playing);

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
// Sleeps until now() reaches the given time; returns at once when it has passed. In the
// browser it always returns at once: a page cannot sleep, and its next turn comes with the
// display's next refresh.
void sleepUntil(double time);

// Sound and image registries, by name. path is already resolved against the program folder.
int loadSound(const char* name, unsigned flags, const char* path);
int playSound(const char* name);
// Silences all sound, or brings it back; what plays goes on meanwhile, unheard.
void muteSound(bool muted);
// Holds every sound where it is, or lets it go on from there.
void pauseSound(bool paused);
// An image's drawings as one texture under a name: levels holds their paths, the largest first
// and the image itself last, each drawing half the width and height of the one before, so
// that they are the texture's mipmap levels from 0 on, and no level smaller than the image's
// is wanted. Returns -1, with a log line, when the image itself cannot be read. A larger
// drawing that cannot be read or does not halve into the next is left out, with a log line,
// and so is every drawing larger than it.
int loadImage(const char* name, const std::vector<std::string>& levels);
int bindTexture(const char* name);

// The folder the running program's file is in. invokedAs is how it was started (argv[0]),
// for where the system cannot say: a path longer than the kernel reports is still reachable
// from the folder it was started in. Empty, with `reason` set, when neither tells.
std::string programFolder(const char* invokedAs, std::string& reason);
// Whether something exists at the path (a data file, before it is opened).
bool fileExists(const char* path);

// A replay being recorded, written straight through a record at a time, so that what is on the
// disk ends at a whole record whenever the program stops. createRecording makes sure, before the
// window opens, that the file can be made and take the header, yet leaves what is under the
// name as it is: a regular file (or none yet) is made beside the name at the first
// appendRecording, with the header and that first frame, and renamed over the name once they
// are on the disk; a device or a pipe named on purpose is written in place from the start (a
// pipe nobody reads is refused, not waited on). A write that fails leaves the file ending at
// the record before it. On failure `reason` says why.
bool createRecording(const char* path, const unsigned char* header, size_t size,
                     std::string& reason);
// Whether an output may be written under the name, asked before the window opens: false, with
// `reason` set, when a file there is write-protected (its permissions, a read-only attribute),
// which no output replaces. createRecording and the screenshot's writing refuse it too.
bool mayWrite(const char* path, std::string& reason);
bool appendRecording(const unsigned char* bytes, size_t size, std::string& reason);
// Closes the file; one that never had a frame was never put under its name.
void closeRecording();
// Whether two paths name one file: the same file when both exist (a link, a path through
// another folder), else the same name in the same folder once the folders are resolved.
bool sameFile(const char* a, const char* b);
// Reads a whole regular file, refusing one larger than maxBytes (a replay to play).
bool readWholeFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
                   std::string& reason);

// The name of the generator the C library's rand() draws from, which a replay records beside
// its seed: a seed draws the same numbers only from the same generator. "glibc" on every
// platform: on Linux glibc's own, in the browser and on Windows glibc's generator, which their
// programs bring in place of their C library's (rand/random.cpp). A word of letters and digits.
const char* randomGenerator();

// One complete log line, without its newline.
void writeLog(const char* line);

#ifdef _WIN32
// What a windowed Windows program (qeEntryPointWindows) is told by Windows instead of main's
// arguments, and what it tells its user at the end when it has no console.

// The command line as Windows holds it (UTF-16), split into arguments as the C runtime splits
// it, in UTF-8, the program itself first. Empty when Windows gives none.
std::vector<std::string> commandLine();

// What the program says of itself in its version resource, as qeProgram would be told it: its
// command's name, full name and version, the window's first size and where an installed copy
// keeps its data, relative to the program's folder (empty for nowhere else).
struct ProgramDescription {
  std::string name;
  std::string fullName;
  std::string version;
  std::string fileName;  // the program's file, as a console's reader types it: vorlane.exe
  std::string summary;   // what the program is, in a sentence

  int windowWidth = 0;
  int windowHeight = 0;
  std::string installedData;
};
// Read from the module of `instance`, the program's own. False, with `reason` set, when it has
// no such resource, or one that lacks a value.
bool describeProgram(HINSTANCE__* instance, ProgramDescription& description, std::string& reason);

// How the window shows when it opens, as Windows told WinMain (a shortcut may ask for it
// minimised or maximised).
void showFirstAs(int showMode);

// Whether what the program writes on its standard output, or on its standard error, is kept to
// be shown in a message box at the end (finishRun): it has neither a console nor a file there.
bool outputShownInABox();
bool errorsShownInABox();

// The run's end, with its exit status: what the program wrote for its reader while it had
// neither a console nor a file to write to (started from Explorer, say) is shown in a message
// box, an error that stopped it, or what --help and --version print. Returns the status.
int finishRun(int status);
#endif

}  // namespace engine::platform
