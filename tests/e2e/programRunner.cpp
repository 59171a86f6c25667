#include "e2e/programRunner.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

VirtualDisplay::VirtualDisplay(const std::string& screenSize, const std::string& authorization) {
  const std::string screen = screenSize + "x24";
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDERR_FILENO);
    dup2(devnull, STDOUT_FILENO);
    std::string fd = std::to_string(fds[1]);
    if (authorization.empty()) {
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", static_cast<char*>(nullptr));
    } else {
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", "-auth", authorization.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { stop(); }

void VirtualDisplay::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool writeAuthorization(const std::string& path, const std::string& cookie) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Each field is a big-endian 16-bit length, then its bytes; a wildcard family (0xffff) with
  // no address and no display number matches every display.
  auto field = [&out](const std::string& bytes) {
    out.put(static_cast<char>(bytes.size() >> 8)).put(static_cast<char>(bytes.size() & 0xff));
    out << bytes;
  };
  if (!cookie.empty()) {
    out.put('\xff').put('\xff');
    field("");
    field("");
    field("MIT-MAGIC-COOKIE-1");
    field(cookie);
  }
  return static_cast<bool>(out.flush());
}

std::string temporaryPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/vorlane-e2e-" + std::to_string(getpid()) +
         "-" + name;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& display,
                               const std::vector<std::string>& environment,
                               const LaunchOptions& launch) {
  static int serial = 0;
  ++serial;
  outPath_ = temporaryPath("stdout-" + std::to_string(serial) + ".txt");
  errPath_ = temporaryPath("stderr-" + std::to_string(serial) + ".txt");
  std::vector<std::string> replaced = {"DISPLAY=", "DBUS_SESSION_BUS_ADDRESS="};
  for (const std::string& e : environment) replaced.push_back(e.substr(0, e.find('=') + 1));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    const bool kept = std::none_of(replaced.begin(), replaced.end(), [&](const std::string& name) {
      return entry.rfind(name, 0) == 0;
    });
    if (kept) env.push_back(entry);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  // A session bus that is not there, as on a machine without a desktop, but one that fails at
  // once. With none named, libdbus forks a dbus-launch from SDL's audio start-up to look for
  // one, and in the sanitizer build that child can hang in AddressSanitizer's allocator (clang
  // 14's is not safe across fork) if another thread (the renderer's) held its lock.
  env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vorlane-tests");
  env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
  // Under AddressSanitizer, leave leak reports to the engine's own count of live objects:
  // Mesa's driver is unloaded before exit, so LeakSanitizer cannot tell its allocations
  // from ours and reports them all.
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (const std::string& e : environment) env.push_back(e);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string& out = launch.standardOutput.empty() ? outPath_ : launch.standardOutput;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (launch.standardError >= 0) {
    posix_spawn_file_actions_adddup2(&actions, launch.standardError, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  for (int fd : launch.closed) posix_spawn_file_actions_addclose(&actions, fd);
  if (launch.workingFolder >= 0) {
    posix_spawn_file_actions_addfchdir_np(&actions, launch.workingFolder);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram() {
  if (!collected_) wait(0.0);
}

bool RunningProgram::signal(int number) {
  return pid_ > 0 && !collected_ && kill(pid_, number) == 0;
}

ProgramRun RunningProgram::wait(double timeoutSeconds) {
  ProgramRun run;
  if (pid_ > 0 && !collected_) {
    int status = 0;
    int waited = 0;
    struct rusage usage {};
    // Poll in small steps; a hung program is killed rather than hanging the suite.
    while ((waited = wait4(pid_, &status, WNOHANG, &usage)) == 0 && timeoutSeconds > 0) {
      usleep(20000);
      timeoutSeconds -= 0.02;
    }
    if (waited == 0) {
      kill(pid_, SIGKILL);
      wait4(pid_, &status, 0, &usage);
    }
    if (waited > 0 && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    run.peakResidentKiB = usage.ru_maxrss;
  }
  collected_ = true;
  run.output = slurp(outPath_);
  run.errors = slurp(errPath_);
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
  return run;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& display, const std::vector<std::string>& environment) {
  RunningProgram running(program, args, display, environment);
  return running.wait();
}

Picture readPicture(const std::string& path) {
  Picture picture;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
  if (!pixels) return Picture{};
  picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) *
                                          static_cast<size_t>(picture.height) * 3);
  stbi_image_free(pixels);
  return picture;
}

namespace {

unsigned long findIn(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    bool match = title == name;
    XFree(name);
    if (match) return window;
  }
  Window root, parent;
  Window* children = nullptr;
  unsigned count = 0;
  unsigned long found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = findIn(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

unsigned long findWindow(const std::string& displayName, const std::string& title,
                         double timeoutSeconds) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return 0;
  unsigned long found = 0;
  for (; timeoutSeconds > 0 && !found; timeoutSeconds -= 0.05) {
    found = findIn(display, DefaultRootWindow(display), title);
    if (!found) usleep(50000);
  }
  XCloseDisplay(display);
  return found;
}

bool waitForDrawing(const std::string& displayName, double timeoutSeconds) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  Window root = DefaultRootWindow(display);
  int width = DisplayWidth(display, DefaultScreen(display));
  int height = DisplayHeight(display, DefaultScreen(display));
  bool drawn = false;
  for (; timeoutSeconds > 0 && !drawn; timeoutSeconds -= 0.05) {
    if (XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
      for (int y = 0; y < height && !drawn; y += 2) {
        for (int x = 0; x < width && !drawn; x += 2) drawn = (XGetPixel(image, x, y) & 0xff) > 200;
      }
      XDestroyImage(image);
    }
    if (!drawn) usleep(50000);
  }
  XCloseDisplay(display);
  return drawn;
}

bool pressKey(const std::string& displayName, unsigned long window, const char* keysym) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  // Without a window manager the pointer decides focus; give it to the window explicitly.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  bool ok = code != 0 && XTestFakeKeyEvent(display, code, True, 0) &&
            XTestFakeKeyEvent(display, code, False, 30);
  XSync(display, False);
  XCloseDisplay(display);
  return ok;
}

bool tapKey(const std::string& displayName, unsigned long window, const char* keysym) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  bool ok = code != 0 && XTestFakeKeyEvent(display, code, True, 0) &&
            XTestFakeKeyEvent(display, code, False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return ok;
}

bool holdKey(const std::string& displayName, unsigned long window, const char* keysym,
             double seconds) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  bool ok = code != 0 && XTestFakeKeyEvent(display, code, True, 0);
  XSync(display, False);
  usleep(static_cast<useconds_t>(seconds * 1e6));
  ok = code != 0 && XTestFakeKeyEvent(display, code, False, 0) && ok;
  XSync(display, False);
  XCloseDisplay(display);
  return ok;
}

bool closeWindow(const std::string& displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

bool destroyWindow(const std::string& displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XDestroyWindow(display, window);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

bool sendKey(const std::string& displayName, unsigned long window, const char* keysym) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XKeyEvent key{};
  key.display = display;
  key.window = window;
  key.root = DefaultRootWindow(display);
  key.time = CurrentTime;
  key.same_screen = True;
  key.keycode = XKeysymToKeycode(display, XStringToKeysym(keysym));
  bool sent = key.keycode != 0;
  for (int type : {KeyPress, KeyRelease}) {
    key.type = type;
    XEvent event{};
    event.xkey = key;
    sent = sent && XSendEvent(display, window, True,
                              type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0;
  }
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

bool resizeWindow(const std::string& displayName, unsigned long window, int width, int height) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

bool waitForWindowSize(const std::string& displayName, unsigned long window, int width, int height,
                       double timeoutSeconds) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  bool sized = false;
  for (; timeoutSeconds > 0 && !sized; timeoutSeconds -= 0.05) {
    XWindowAttributes attributes{};
    sized = XGetWindowAttributes(display, window, &attributes) && attributes.width == width &&
            attributes.height == height;
    if (!sized) usleep(50000);
  }
  XCloseDisplay(display);
  return sized;
}

bool giveFocus(const std::string& displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XSetInputFocus(display, window != 0 ? window : PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

WindowClass windowClass(const std::string& displayName, unsigned long window) {
  WindowClass found;
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return found;
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint)) {
    if (hint.res_name) found.instance = hint.res_name;
    if (hint.res_class) found.className = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  XCloseDisplay(display);
  return found;
}

Picture grabWindow(const std::string& displayName, unsigned long window) {
  Picture picture;
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return picture;
  // Read from the screen: without a window manager the window may stick out of it, and
  // XGetImage refuses a window that does. What is off the screen stays black.
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  int x = 0;
  int y = 0;
  Window child = 0;
  if (XGetWindowAttributes(display, window, &attributes) &&
      XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screenWidth);
    const int bottom = std::min(y + attributes.height, screenHeight);
    XImage* image = right > left && bottom > top
                        ? XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                                    static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap)
                        : nullptr;
    if (image) {
      picture.width = attributes.width;
      picture.height = attributes.height;
      picture.rgb.assign(
          static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3, 0);
      for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
          unsigned long pixel = XGetPixel(image, column - left, row - top);
          unsigned char* out = &picture.rgb[picture.offset(column - x, row - y)];
          out[0] = (pixel >> 16) & 0xff;
          out[1] = (pixel >> 8) & 0xff;
          out[2] = pixel & 0xff;
        }
      }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return picture;
}
