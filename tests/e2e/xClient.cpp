// The end-to-end tests' X client: finding the game's window, pressing its keys through XTest,
// closing, destroying, resizing and focusing it, and reading its picture and class.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e/programRunner.h"

namespace {

// Xlib ignores what an error handler returns; what counts is that it returns at all. The failed
// call then gives its caller a zero status, which findIn takes as no name or no children, and the
// search goes on.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Searches depth first, a window before its children, so the outermost window with exactly this
// title is the one returned. Zero, which is never a window's ID, means that nothing in this
// subtree matched.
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
    // XQueryTree lists children from the bottom of the stack up, so of two siblings with the same
    // title the lower one wins. A find ends the loop, and with it the loops of all the callers
    // above.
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
  // A window may go while the tree is walked (a program opening and closing its own, as wine's
  // do): the request about it fails, which is no reason to stop looking, nor to end the test,
  // as Xlib's own handler would.
  const XErrorHandler previous = XSetErrorHandler(ignoreErrors);
  unsigned long found = 0;
  for (; timeoutSeconds > 0 && !found; timeoutSeconds -= 0.05) {
    found = findIn(display, DefaultRootWindow(display), title);
    if (!found) usleep(50000);
  }
  // Errors arrive asynchronously and the handler belongs to the whole process. The round trip
  // brings in those still on their way while ignoreErrors is installed; after the next line they
  // would reach the previous handler.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}

// Puts the text into the root window's resource property, where X programs look for the desktop's
// settings. The connection stays open as long as the object lives, because a server that resets
// when its last client leaves would drop the property. An empty text leaves the property as it
// was.
DesktopResources::DesktopResources(const std::string& displayName, const std::string& text)
    : connection_(XOpenDisplay(displayName.c_str())) {
  Display* display = static_cast<Display*>(connection_);
  if (display == nullptr || text.empty()) return;
  XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  // Once this returns the server has the property, so a program started after the constructor
  // finds it.
  XSync(display, False);
}

DesktopResources::~DesktopResources() {
  if (connection_ != nullptr) XCloseDisplay(static_cast<Display*>(connection_));
}

// Polls the whole screen, not one window, until a single bright pixel turns up. Every second pixel
// of every second row is read, so a lone bright dot at an odd position is missed.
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
        // Only the lowest byte of the pixel counts, the one grabWindow reads as blue: white
        // (0xffffff) passes with 255, while pure red (0xff0000) gives 0 and does not.
        for (int x = 0; x < width && !drawn; x += 2) drawn = (XGetPixel(image, x, y) & 0xff) > 200;
      }
      XDestroyImage(image);
    }
    if (!drawn) usleep(50000);
  }
  XCloseDisplay(display);
  return drawn;
}

// True means that the key exists on this keyboard and that the events went out, not that the
// program reacted to them.
bool pressKey(const std::string& displayName, unsigned long window, const char* keysym) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  // Without a window manager the pointer decides focus; give it to the window explicitly.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  // A key name the keyboard lacks gives code 0, and nothing is sent. The last argument is a delay
  // in milliseconds that the server waits out before the release, so the key is down for about 30
  // ms.
  bool ok = code != 0 && XTestFakeKeyEvent(display, code, True, 0) &&
            XTestFakeKeyEvent(display, code, False, 30);
  XSync(display, False);
  XCloseDisplay(display);
  return ok;
}

// Same as pressKey but with no delay before the release: the two events follow each other at once,
// and a program may find both in one reading of its queue.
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
  // Pushes the press out before the sleep. Left in Xlib's buffer, it would reach the server
  // together with the release, and the key would not be held at all.
  XSync(display, False);
  usleep(static_cast<useconds_t>(seconds * 1e6));
  // The release stands before "&& ok" so that it is sent even when the press reported failure; a
  // key left down would stay down on the server for whoever comes next.
  ok = code != 0 && XTestFakeKeyEvent(display, code, False, 0) && ok;
  XSync(display, False);
  XCloseDisplay(display);
  return ok;
}

namespace {

// Moves the pointer into the window's middle, clear of any frame drawn inside it (wine's), and
// clicks there, as a player does to take it back.
void clickInto(Display* display, unsigned long window) {
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
  // With no source window the move is unconditional, and the target is counted from the window's
  // own corner: a 640x480 window gets the pointer at 320, 240. The button events carry no position
  // and land wherever the pointer is, so the move has to come first.
  XWarpPointer(display, None, window, 0, 0, 0, 0, static_cast<int>(width / 2),
               static_cast<int>(height / 2));
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
}

}  // namespace

// With the focus set to None the server discards keystrokes until someone sets a focus again, as
// giveFocus does.
bool takeFocusAway(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Sets no focus itself: whether the window gets it back is up to what answers the click.
bool clickWindow(const std::string& displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  clickInto(display, window);
  XCloseDisplay(display);
  return true;
}

// Makes the window see a key go down but not come up: the press arrives while it has the focus,
// the release while no window has it. The final click then hands the window back to the player.
// The order of focus changes and key events is the whole point here.
bool letKeyGoElsewhere(const std::string& displayName, unsigned long window, const char* keysym) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  bool ok = code != 0 && XTestFakeKeyEvent(display, code, True, 0);
  XSync(display, False);
  // The program runs on its own clock; the pause gives it time to take in the press before the
  // focus goes.
  usleep(400000);
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  XSync(display, False);
  usleep(300000);
  ok = code != 0 && XTestFakeKeyEvent(display, code, False, 0) && ok;
  XSync(display, False);
  usleep(300000);
  clickInto(display, window);
  XCloseDisplay(display);
  return ok;
}

// Asks as a window manager's close button does. The program decides what to do with the request,
// so a true result says that the message was sent, not that the window is gone.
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
  // With an empty event mask the server delivers the message to the client that created the
  // window, whatever events that client selected.
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

// The server removes the window without asking its owner, whose connection stays open; killClient
// cuts that connection instead.
bool destroyWindow(const std::string& displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XDestroyWindow(display, window);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Any window of the program will do: the server closes the connection of the client that created
// it, and everything else that client made goes too.
bool killClient(const std::string& displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XKillClient(display, window);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Unlike the XTest functions above, this leaves the focus and the keyboard's real state alone. The
// events go straight to the window, and the server marks them as sent by another client.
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
    // Propagation is on: if no client selected key events on this window, the event goes up to an
    // ancestor where one did. A missing key or a failed press keeps the release from being sent.
    sent = sent && XSendEvent(display, window, True,
                              type == KeyPress ? KeyPressMask : KeyReleaseMask, &event) != 0;
  }
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

// Returns once the server has handled the request, though a window manager may still change or
// delay it; waitForWindowSize tells when the size has really arrived.
bool resizeWindow(const std::string& displayName, unsigned long window, int width, int height) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return false;
  XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Both sides must match exactly. As in findWindow, only the sleeps use up the timeout, and a
// timeout of zero gives false without asking.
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
  // A window of 0 makes the focus follow the pointer. The same mode takes over if the focused
  // window disappears, so keys still go somewhere, unlike after takeFocusAway.
  XSetInputFocus(display, window != 0 ? window : PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Without a display, or for a window with no class set, the result keeps its defaults.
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

WindowRect windowRect(const std::string& displayName, unsigned long window) {
  WindowRect rect;
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return rect;
  XWindowAttributes attributes{};
  Window child = 0;
  // The position in the attributes is relative to the parent, which may be a window manager's
  // frame. Translating the window's 0, 0 to the root gives its place on the screen instead.
  if (XGetWindowAttributes(display, window, &attributes) &&
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rect.x, &rect.y,
                            &child)) {
    rect.width = attributes.width;
    rect.height = attributes.height;
  }
  XCloseDisplay(display);
  return rect;
}

// The picture always has the window's full size once anything of it is on the screen. As it is
// read from the root, whatever covers the window is in it too.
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
    // Cuts the window to the screen. At x = -20 and 640 wide on a 1024 wide screen, left is 0 and
    // right is 620, so the picture's columns 20 to 639 are filled and 0 to 19 stay black.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screenWidth);
    const int bottom = std::min(y + attributes.height, screenHeight);
    // A window wholly off the screen leaves an empty rectangle, which must not be requested; the
    // picture then keeps its defaults.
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
          // Row and column are screen positions. The image starts at left, top and the picture at
          // the window's x, y, so each needs its own subtraction; they differ when the window
          // sticks out to the left or the top.
          unsigned long pixel = XGetPixel(image, column - left, row - top);
          unsigned char* out = &picture.rgb[picture.offset(column - x, row - y)];
          // Takes red from bits 16 to 23, green from 8 to 15 and blue from the lowest byte:
          // 0x336699 becomes 0x33, 0x66, 0x99.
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
