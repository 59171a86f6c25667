// Our own connection to the X server, beside freeglut's: it reads the keymap for the keys and
// the Pause key, which freeglut does not report, and it is how the program tells the server's
// going away from anything else. However the server goes (shut down, killed, the connection
// broken), the program says so in one line and ends with status 1: through Xlib's I/O error
// handler, or, where the GL driver crashes on the dead connection first (as Mesa's GLX can
// while the window opens), through a crash handler that finds our connection closed by the
// server. It also watches the game's window: another client may destroy it without asking
// (a window manager's kill, `xdotool windowclose`), and that is the window closed.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/platform/x11/x11.h"

namespace engine::platform {
namespace {

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT};
// GLX's errors about drawables, as offsets from the server's first GLX error: the protocol's
// numbers (its header, glxproto.h, cannot be included on its own).
constexpr int GlxBadDrawable = 2;
constexpr int GlxBadCurrentWindow = 5;
constexpr int GlxBadCurrentDrawable = 11;
constexpr int GlxBadWindow = 12;

struct Watch {
  Display* display = nullptr;
  int socket = -1;
  // The line, made up front: a signal handler cannot build strings.
  std::string displayClosed;
  // Where standard error really is: elsewhere while Xlib's own words are being caught.
  int standardError = STDERR_FILENO;
  struct sigaction previous[sizeof CrashSignals / sizeof CrashSignals[0]] = {};
  bool handlersSet = false;
  XErrorHandler previousErrorHandler = nullptr;
  int glxErrorBase = -1;  // the server's first GLX error code, -1 without GLX
  unsigned long window = 0;
  bool windowGone = false;    // destroyed, by whoever
  bool goneReported = false;  // and the Quit for it queued
  // freeglut's connection, once its window is made: it may be killed alone (`xkill`).
  Display* windowConnection = nullptr;
  bool windowConnectionLost = false;
};

Watch watch;

}  // namespace

[[noreturn]] void backend::reportDisplayClosed() {
  if (write(watch.standardError, watch.displayClosed.data(), watch.displayClosed.size()) < 0) {
    // Standard error is gone too; the exit status still says it.
  }
  _exit(1);
}

bool backend::displayGone() {
  if (watch.socket < 0) return false;
  char byte = 0;
  const ssize_t got = recv(watch.socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

namespace {

// Xlib calls this when a connection breaks, and would exit() after it; the exit handlers
// that would run then reach for the display again and can crash. freeglut's connection may be
// killed alone while the server and ours live on (`xkill` kills the window's client): that is
// the window gone, as if another client had destroyed it, and the run ends as a close does.
// Xlib then calls the connection's exit handler, which returns, and that connection's calls
// return at once from then on.
int onConnectionBroken(Display* display) {
  if (display == watch.display || display != watch.windowConnection || watch.display == nullptr) {
    backend::reportDisplayClosed();
  }
  // A server shutting down closes every connection: a round trip on ours tells, ending the
  // process here through this handler when ours has gone too.
  XSync(watch.display, False);
  if (backend::displayGone()) backend::reportDisplayClosed();
  watch.windowGone = true;
  watch.windowConnectionLost = true;
  return 0;
}

void onWindowConnectionEnded(Display*, void*) {}

void onCrash(int signal) {
  if (backend::displayGone()) backend::reportDisplayClosed();
  // A crash of another kind: whoever handled it before us (the default, or a sanitizer)
  // takes it. A fault happens again on return; an abort is raised again.
  for (size_t i = 0; i < std::size(CrashSignals); ++i) {
    if (CrashSignals[i] == signal) sigaction(signal, &watch.previous[i], nullptr);
  }
  if (signal == SIGABRT) raise(signal);
}

// Errors that say a window or drawable is not there (any more). GLX has its own for the
// drawables it made for the window.
bool aboutAMissingDrawable(const XErrorEvent& error) {
  const int code = error.error_code;
  if (code == BadWindow || code == BadDrawable) return true;
  const int glx = code - watch.glxErrorBase;
  return watch.glxErrorBase >= 0 && (glx == GlxBadDrawable || glx == GlxBadWindow ||
                                     glx == GlxBadCurrentWindow || glx == GlxBadCurrentDrawable);
}

// Xlib calls this for every connection's errors, freeglut's and the GL driver's too, and by
// default prints five lines and exits. Once the game's window is gone, the requests already on
// their way to it (a swap, freeglut's own clean-up) fail, and that is no fault: it is the window
// closed. Anything else is left to the handler before ours.
int onRequestFailed(Display* display, XErrorEvent* error) {
  const bool aboutOurWindow = watch.window != 0 && error->resourceid == watch.window;
  if (aboutAMissingDrawable(*error) && (watch.windowGone || aboutOurWindow)) {
    watch.windowGone = watch.windowGone || aboutOurWindow;
    return 0;
  }
  return watch.previousErrorHandler != nullptr ? watch.previousErrorHandler(display, error) : 0;
}

// Xlib prints a server's reason for refusing a connection to standard error itself, with
// blank lines, before XOpenDisplay fails. It is caught here, from a pipe standing in for
// standard error meanwhile, to be said once in the program's own line; nothing else runs yet.
Display* openDisplayHearingWhy(const char* name, std::string& said) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return XOpenDisplay(name);
  std::fflush(stderr);
  const int standardError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  Display* display = nullptr;
  if (standardError >= 0 && dup2(ends[1], STDERR_FILENO) >= 0) {
    // A server going away meanwhile is still said where it can be read.
    watch.standardError = standardError;
    // A full pipe drops the rest rather than blocking: a reason is one line.
    display = XOpenDisplay(name);
    std::fflush(stderr);
    dup2(standardError, STDERR_FILENO);
    watch.standardError = STDERR_FILENO;
  } else {
    display = XOpenDisplay(name);
  }
  if (standardError >= 0) close(standardError);
  close(ends[1]);
  char buffer[512];
  for (ssize_t got = 0; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<size_t>(got));
  }
  close(ends[0]);
  return display;
}

// What Xlib said, as one line: older versions add lines of their own around the server's.
std::string reasonIn(const std::string& said) {
  std::istringstream in(said);
  std::string reason;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Xlib:", 0) == 0) line.erase(0, 5);
    line.erase(0, line.find_first_not_of(" \t"));
    line.erase(line.find_last_not_of(" \t\r") + 1);
    if (line.empty() || line.find("refused by server") != std::string::npos) continue;
    reason += (reason.empty() ? "" : "; ") + line;
  }
  return reason;
}

[[noreturn]] void cannotOpen(const char* name, const std::string& said, const char* programName) {
  if (said.empty()) backend::reportNoDisplay(programName);
  const std::string reason = reasonIn(said);
  const char* shown = XDisplayName(name);
  std::fprintf(stderr,
               "%s: cannot open the display %s: the X server refused the connection%s%s%s\n",
               programName, shown != nullptr ? shown : "", reason.empty() ? "" : " (",
               reason.c_str(), reason.empty() ? "" : ")");
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

[[noreturn]] void backend::reportNoDisplay(const char* programName) {
  std::fprintf(stderr,
               "%s: cannot open the display (no X server): run it from a desktop session or "
               "under xvfb-run\n",
               programName);
  std::fflush(nullptr);
  std::_Exit(1);
}

void backend::watchDisplay(const char* programName) {
  watch.displayClosed = std::string(programName) + ": the display closed\n";
  XSetIOErrorHandler(onConnectionBroken);
  // The environment's, as freeglut's connection takes it.
  const char* name = nullptr;
  std::string said;
  watch.display = openDisplayHearingWhy(name, said);
  // freeglut would only try again, and say less.
  if (watch.display == nullptr) cannotOpen(name, said, programName);
  // A warning of a connection that opened is passed on as it was.
  if (!said.empty()) std::fputs(said.c_str(), stderr);
  watch.socket = ConnectionNumber(watch.display);
  watch.previousErrorHandler = XSetErrorHandler(onRequestFailed);
  int opcode = 0;
  int firstEvent = 0;
  int firstError = 0;
  if (XQueryExtension(watch.display, "GLX", &opcode, &firstEvent, &firstError)) {
    watch.glxErrorBase = firstError;
  }
  struct sigaction crash {};
  crash.sa_handler = onCrash;
  sigemptyset(&crash.sa_mask);
  for (size_t i = 0; i < std::size(CrashSignals); ++i) {
    sigaction(CrashSignals[i], &crash, &watch.previous[i]);
  }
  watch.handlersSet = true;
}

void backend::keepWatchingDisplay() {
  // freeglut sets a handler of its own as it connects.
  XSetIOErrorHandler(onConnectionBroken);
}

void backend::unwatchDisplay() {
  if (watch.handlersSet) {
    for (size_t i = 0; i < std::size(CrashSignals); ++i) {
      sigaction(CrashSignals[i], &watch.previous[i], nullptr);
    }
  }
  if (watch.display != nullptr) {
    XCloseDisplay(watch.display);
    XSetErrorHandler(watch.previousErrorHandler);
  }
  watch = Watch{};
}

Display* backend::ownDisplay() { return watch.display; }

void backend::watchWindow(unsigned long window) {
  // Key presses reach every client that asks for them, so freeglut still has its own.
  // StructureNotifyMask for its destruction, which freeglut reports to nobody.
  if (watch.display == nullptr) return;
  watch.window = window;
  XSelectInput(watch.display, window,
               FocusChangeMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  // A held key then repeats as presses alone, which the keyboard takes for the one press,
  // rather than as a release and a press each time. Only this connection's events change.
  XkbSetDetectableAutoRepeat(watch.display, True, nullptr);
}

unsigned long backend::watchedWindow() { return watch.window; }

bool backend::windowConnectionLost() { return watch.windowConnectionLost; }

void backend::watchWindowConnection(_XDisplay* connection) {
  if (connection == nullptr || connection == watch.display) return;
  watch.windowConnection = connection;
  XSetIOErrorExitHandler(connection, onWindowConnectionEnded, nullptr);
}

bool backend::watchedWindowGone() { return watch.windowGone; }

backend::ScreenSettings backend::ownScreen() {
  ScreenSettings screen;
  if (watch.display == nullptr) return screen;
  const int number = DefaultScreen(watch.display);
  screen.width = DisplayWidth(watch.display, number);
  screen.height = DisplayHeight(watch.display, number);
  // Xlib reads the property as it connects.
  screen.resources = XResourceManagerString(watch.display);
  return screen;
}

void backend::pumpWatchedWindow() {
  if (watch.display == nullptr) return;
  while (!watch.windowGone && XPending(watch.display) > 0) {
    XEvent event;
    XNextEvent(watch.display, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == watch.window) {
      watch.windowGone = true;
    }
    // Focus passing within the window, or held by a grab for a moment (a window manager's
    // key binding, say), is not the player going elsewhere.
    const bool passing = event.xfocus.detail == NotifyInferior || event.xfocus.mode == NotifyGrab ||
                         event.xfocus.mode == NotifyUngrab;
    if (event.type == FocusIn && !passing) {
      report({Event::Kind::FocusGained});
    } else if (event.type == FocusOut && !passing) {
      report({Event::Kind::FocusLost});
    } else if ((event.type == KeyPress || event.type == KeyRelease) &&
               XLookupKeysym(&event.xkey, 0) == XK_Pause) {
      if (event.type == KeyPress) {
        pressKey(Key::Pause);
      } else {
        releaseKey(Key::Pause);
      }
    }
  }
  // Seen here or in a request that failed on it.
  if (watch.windowGone && !watch.goneReported) {
    watch.goneReported = true;
    releaseAllKeys();
    report({Event::Kind::Quit});
  }
}

}  // namespace engine::platform
