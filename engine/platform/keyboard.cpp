// The keys: freeglut's key callbacks turned into button events, Esc into a quit, M into
// muting, P into pausing and F11 into full screen (the Pause key, which freeglut does not
// report, comes through our own X connection: displayWatch.cpp). Our own X connection reads the
// keymap, to let go of keys released while the window did not have the focus.
#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "engine/platform.h"
#include "engine/platform/backend.h"
#include "engine/qe.h"

namespace engine::platform {
namespace {

// One GLUT key and the button it holds. keysym names the physical key, to ask the X server
// whether it is still down; 'r' and 'R' share one.
struct KeyBinding {
  bool special = false;
  int glutKey = 0;
  int button = 0;
  KeySym keysym = 0;
};

constexpr KeyBinding KeyBindings[] = {
    {true, GLUT_KEY_UP, QeButtonFire, XK_Up},
    {true, GLUT_KEY_DOWN, QeButtonThrust, XK_Down},
    {true, GLUT_KEY_LEFT, QeButtonTurnLeft, XK_Left},
    {true, GLUT_KEY_RIGHT, QeButtonTurnRight, XK_Right},
    {false, ' ', QeButtonStart, XK_space},
    {false, 'r', QeButtonReset, XK_r},
    {false, 'R', QeButtonReset, XK_r},
};
constexpr int KeyBindingCount = static_cast<int>(sizeof KeyBindings / sizeof KeyBindings[0]);
constexpr unsigned char EscapeKey = 27;

struct KeyboardState {
  Display* keymapDisplay = nullptr;
  KeyCode keycodes[KeyBindingCount] = {};
  bool held[KeyBindingCount] = {};
};

KeyboardState keys;

int findKey(bool special, int glutKey) {
  for (int i = 0; i < KeyBindingCount; ++i) {
    if (KeyBindings[i].special == special && KeyBindings[i].glutKey == glutKey) return i;
  }
  return -1;
}

bool buttonHeldByAnyKey(int button) {
  for (int i = 0; i < KeyBindingCount; ++i) {
    if (keys.held[i] && KeyBindings[i].button == button) return true;
  }
  return false;
}

void pressKey(int index) {
  const int button = KeyBindings[index].button;
  const bool wasHeld = buttonHeldByAnyKey(button);
  keys.held[index] = true;
  if (!wasHeld) backend::reportButton(button, InputDevice::Keyboard, true);
}

// Releases the physical key behind a binding: Shift pressed or let go during a hold changes
// whether GLUT reports 'r' or 'R' on release.
void releaseKey(int index) {
  const int button = KeyBindings[index].button;
  const bool wasHeld = buttonHeldByAnyKey(button);
  for (int i = 0; i < KeyBindingCount; ++i) {
    if (KeyBindings[i].keysym == KeyBindings[index].keysym) keys.held[i] = false;
  }
  if (wasHeld && !buttonHeldByAnyKey(button)) {
    backend::reportButton(button, InputDevice::Keyboard, false);
  }
}

void onKeyDown(unsigned char key, int, int) {
  if (key == EscapeKey) {
    backend::report({Event::Kind::Quit});
    return;
  }
  // Keys of the engine's own, not buttons: they reach no counter.
  if (key == 'm' || key == 'M') {
    backend::report({Event::Kind::MuteKey});
    return;
  }
  if (key == 'p' || key == 'P') {
    backend::report({Event::Kind::PauseKey});
    return;
  }
  const int index = findKey(false, key);
  if (index >= 0) pressKey(index);
}

void onKeyUp(unsigned char key, int, int) {
  const int index = findKey(false, key);
  if (index >= 0) releaseKey(index);
}

void onSpecialDown(int key, int, int) {
  if (key == GLUT_KEY_F11) {
    backend::toggleFullScreen();
    return;
  }
  const int index = findKey(true, key);
  if (index >= 0) pressKey(index);
}

void onSpecialUp(int key, int, int) {
  const int index = findKey(true, key);
  if (index >= 0) releaseKey(index);
}

}  // namespace

void backend::startKeyboard() {
  glutKeyboardFunc(onKeyDown);
  glutKeyboardUpFunc(onKeyUp);
  glutSpecialFunc(onSpecialDown);
  glutSpecialUpFunc(onSpecialUp);
  // Per window; glutSetKeyRepeat would change the whole X server's setting.
  glutIgnoreKeyRepeat(1);
  keys.keymapDisplay = backend::ownDisplay();
  if (keys.keymapDisplay == nullptr) return;
  for (int i = 0; i < KeyBindingCount; ++i) {
    keys.keycodes[i] = XKeysymToKeycode(keys.keymapDisplay, KeyBindings[i].keysym);
  }
}

void backend::stopKeyboard() {
  releaseAllKeys();
  keys = KeyboardState{};
}

void backend::releaseAllKeys() {
  for (int i = 0; i < KeyBindingCount; ++i) {
    if (keys.held[i]) releaseKey(i);
  }
}

void backend::releaseKeysUpOnServer() {
  if (keys.keymapDisplay == nullptr) return;
  bool anyHeld = false;
  for (bool held : keys.held) anyHeld = anyHeld || held;
  if (!anyHeld) return;
  char keymap[32] = {};
  XQueryKeymap(keys.keymapDisplay, keymap);
  for (int i = 0; i < KeyBindingCount; ++i) {
    const unsigned code = keys.keycodes[i];
    if (!keys.held[i] || code == 0) continue;
    const bool down = (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8)) & 1u;
    if (!down) releaseKey(i);
  }
}

}  // namespace engine::platform
