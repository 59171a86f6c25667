// Runs the real program for end-to-end tests: on a private Xvfb display with Mesa's
// software renderer, capturing its exit status and what it wrote to standard error.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ProgramRun {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string errors;   // standard error
  std::string output;   // standard output
  // Its peak resident set in KiB (wait4's ru_maxrss). A spawned child starts from the
  // test's own peak, so a test that measures keeps its own memory small.
  long peakResidentKiB = 0;
};

// A virtual X display of our own, started with -displayfd so parallel tests never race for
// a display number.
class VirtualDisplay {
 public:
  // Which display number the server takes: the lowest free one, or one apart from those,
  // which no other test's server takes once this one has stopped (for the tests that stop
  // the server and then want nothing to answer under its name).
  enum class Numbered { Lowest, Apart };
  // A 1024 x 768 screen unless a larger one is asked for ("2560x1600", say). With an
  // authorization file (Xvfb's -auth), only clients holding one of its cookies may connect.
  explicit VirtualDisplay(const std::string& screenSize = "1024x768",
                          const std::string& authorization = "",
                          Numbered numbered = Numbered::Lowest);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  // Shuts the server down, as when a desktop session ends under a running program.
  void stop();

 private:
  int pid_ = -1;
  std::string name_;
};

// How a program is started besides its arguments, for the runs that try it in a hostile world.
struct LaunchOptions {
  std::vector<int> closed;     // standard descriptors it starts without
  int standardError = -1;      // >= 0: this descriptor as its standard error, not a file
  std::string standardOutput;  // not empty: this file as its standard output
  int workingFolder = -1;      // >= 0: starts in this folder (a descriptor of it)
};

// Writes an authorization file (as XAUTHORITY names) holding one MIT-MAGIC-COOKIE-1 for every
// display, or none when the cookie is empty.
bool writeAuthorization(const std::string& path, const std::string& cookie);

// A started program; wait() collects it (killing it after the timeout).
class RunningProgram {
 public:
  // The environment's entries ("NAME=value") replace those of the same name inherited.
  RunningProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& display, const std::vector<std::string>& environment = {},
                 const LaunchOptions& launch = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ProgramRun wait(double timeoutSeconds = 240.0);
  // Sends the running program a signal (SIGKILL, to end it as a crash would).
  bool signal(int number);

 private:
  int pid_ = -1;
  bool collected_ = false;
  std::string outPath_;
  std::string errPath_;
};

// Runs the program with the given arguments to its end. display empty: no DISPLAY at all.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& display, const std::vector<std::string>& environment = {});

// The X resources a desktop session loads with xrdb, on the root window (Xft.dpi, say), for as
// long as this lives: the connection that set them stays open, as Xvfb starts afresh, resources
// gone, once its last client leaves.
class DesktopResources {
 public:
  DesktopResources(const std::string& display, const std::string& text);
  ~DesktopResources();
  DesktopResources(const DesktopResources&) = delete;
  DesktopResources& operator=(const DesktopResources&) = delete;
  bool ok() const { return connection_ != nullptr; }

 private:
  void* connection_;  // Xlib's Display
};

// A decoded RGB image; empty when the file could not be read.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  // Where pixel (x, y), inside the picture, starts in rgb.
  size_t offset(int x, int y) const {
    return 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
  }
  const unsigned char* at(int x, int y) const { return &rgb[offset(x, y)]; }
};
Picture readPicture(const std::string& path);

std::string temporaryPath(const std::string& name);

// Window control on a display, as a player's desktop would do it: find the game's window,
// press a key in it, ask the window manager to close it.
unsigned long findWindow(const std::string& display, const std::string& title,
                         double timeoutSeconds);
// Waits until something bright is on the screen: the game has drawn a frame.
bool waitForDrawing(const std::string& display, double timeoutSeconds);
bool pressKey(const std::string& display, unsigned long window, const char* keysym);
bool closeWindow(const std::string& display, unsigned long window);
// Destroys the window from a connection of its own, as `xdotool windowclose` or a killing
// window manager does: without asking the program.
bool destroyWindow(const std::string& display, unsigned long window);
// Kills the connection of the client that made the window, as `xkill -id` does: the server and
// the program's other connections live on.
bool killClient(const std::string& display, unsigned long window);
// Presses a key and lets it go on the server with no wait between, the window given the
// focus first: both reach the program together, as a quick tap on a busy machine does.
bool tapKey(const std::string& display, unsigned long window, const char* keysym);
// Holds a key down on the server for the given time, as a player's finger would, the window
// given the focus first.
bool holdKey(const std::string& display, unsigned long window, const char* keysym, double seconds);
// Gives the keyboard's focus to nobody, as switching to another program does.
bool takeFocusAway(const std::string& display);
// Moves the pointer into the window and clicks there, as a player does to take it back (wine's
// windows take the focus back that way, not when it is handed to them).
bool clickWindow(const std::string& display, unsigned long window);
// Holds a key down on the server with the window focused, gives the focus to nobody, lets the
// key go there and clicks into the window again: the window never hears the release.
bool letKeyGoElsewhere(const std::string& display, unsigned long window, const char* keysym);
// Sends a key's press and release straight to the window, as `xdotool key --window` does.
// Unlike pressKey, the key is never down on the server, so presses in quick succession
// cannot be taken for a held key's auto-repeat.
bool sendKey(const std::string& display, unsigned long window, const char* keysym);
// Resizes the window as a window manager would; waitForWindowSize then waits until the
// server reports the size.
bool resizeWindow(const std::string& display, unsigned long window, int width, int height);
bool waitForWindowSize(const std::string& display, unsigned long window, int width, int height,
                       double timeoutSeconds);
// The window's WM_CLASS, the two parts a desktop matches its entry by; both empty when the
// window has none.
struct WindowClass {
  std::string instance;
  std::string className;
};
WindowClass windowClass(const std::string& display, unsigned long window);
// Gives the keyboard's focus to the window, as a click into it would; 0 gives it away, to
// whatever is under the pointer, as a click elsewhere would.
bool giveFocus(const std::string& display, unsigned long window);
// Where the window is on the screen, its frame's outside if it has one of its own (without a
// window manager, wine's windows draw theirs): the rectangle from (x, y), width by height;
// all 0 when there is no such window.
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
WindowRect windowRect(const std::string& display, unsigned long window);
// What the window shows now; empty when it cannot be read (partly off the screen, say).
Picture grabWindow(const std::string& display, unsigned long window);
