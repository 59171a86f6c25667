// The keys: freeglut's key callbacks, and the Pause key (which freeglut does not report) from
// our own X connection (displayWatch.cpp), turned into key events. A key held is reported
// once, however long it auto-repeats. Our own connection also reads the keymap, to let go of
// keys released while the window did not have the focus.
#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cctype>

#include "engine/platform.h"
#include "engine/platform/linux/desktop.h"

namespace engine::platform {
namespace {

// Each key's X name, by Key: it asks the X server whether the key is still down.
constexpr KeySym KeySyms[KeyCount] = {
    XK_Up, XK_Down, XK_Left, XK_Right, XK_space, XK_r, XK_p, XK_m, XK_Pause, XK_Escape, XK_F11,
};

constexpr unsigned char EscapeCharacter = 27;

struct KeyboardState {
  Display* keymapDisplay = nullptr;
  KeyCode keycodes[KeyCount] = {};
  bool held[KeyCount] = {};
};

KeyboardState keys;

bool& heldFlag(Key key) { return keys.held[static_cast<int>(key)]; }

// The key of a character GLUT reports; false for one no key stands for. Letters are their
// key with or without Shift.
bool characterKey(unsigned char character, Key& key) {
  switch (std::tolower(character)) {
    case ' ':
      key = Key::Space;
      return true;
    case 'r':
      key = Key::R;
      return true;
    case 'p':
      key = Key::P;
      return true;
    case 'm':
      key = Key::M;
      return true;
    case EscapeCharacter:
      key = Key::Escape;
      return true;
    default:
      return false;
  }
}

bool specialKey(int special, Key& key) {
  switch (special) {
    case GLUT_KEY_UP:
      key = Key::Up;
      return true;
    case GLUT_KEY_DOWN:
      key = Key::Down;
      return true;
    case GLUT_KEY_LEFT:
      key = Key::Left;
      return true;
    case GLUT_KEY_RIGHT:
      key = Key::Right;
      return true;
    case GLUT_KEY_F11:
      key = Key::F11;
      return true;
    default:
      return false;
  }
}

void onKeyDown(unsigned char character, int, int) {
  Key key = Key::Up;
  if (characterKey(character, key)) backend::pressKey(key);
}

// Shift pressed or let go during a hold changes whether GLUT reports 'r' or 'R' on release:
// both are the one key.
void onKeyUp(unsigned char character, int, int) {
  Key key = Key::Up;
  if (characterKey(character, key)) backend::releaseKey(key);
}

void onSpecialDown(int special, int, int) {
  Key key = Key::Up;
  if (specialKey(special, key)) backend::pressKey(key);
}

void onSpecialUp(int special, int, int) {
  Key key = Key::Up;
  if (specialKey(special, key)) backend::releaseKey(key);
}

}  // namespace

void backend::pressKey(Key key) {
  bool& held = heldFlag(key);
  if (held) return;
  held = true;
  report({Event::Kind::KeyDown, key});
}

void backend::releaseKey(Key key) {
  bool& held = heldFlag(key);
  if (!held) return;
  held = false;
  report({Event::Kind::KeyUp, key});
}

void backend::startKeyboard() {
  glutKeyboardFunc(onKeyDown);
  glutKeyboardUpFunc(onKeyUp);
  glutSpecialFunc(onSpecialDown);
  glutSpecialUpFunc(onSpecialUp);
  // Per window; glutSetKeyRepeat would change the whole X server's setting.
  glutIgnoreKeyRepeat(1);
  keys.keymapDisplay = backend::ownDisplay();
  if (keys.keymapDisplay == nullptr) return;
  for (int i = 0; i < KeyCount; ++i) {
    keys.keycodes[i] = XKeysymToKeycode(keys.keymapDisplay, KeySyms[i]);
  }
}

void backend::stopKeyboard() {
  releaseAllKeys();
  keys = KeyboardState{};
}

void backend::releaseAllKeys() {
  for (int i = 0; i < KeyCount; ++i) releaseKey(static_cast<Key>(i));
}

void backend::releaseKeysUpOnServer() {
  if (keys.keymapDisplay == nullptr) return;
  bool anyHeld = false;
  for (bool held : keys.held) anyHeld = anyHeld || held;
  if (!anyHeld) return;
  char keymap[32] = {};
  XQueryKeymap(keys.keymapDisplay, keymap);
  for (int i = 0; i < KeyCount; ++i) {
    const unsigned code = keys.keycodes[i];
    if (!keys.held[i] || code == 0) continue;
    const bool down = (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8)) & 1u;
    if (!down) releaseKey(static_cast<Key>(i));
  }
}

}  // namespace engine::platform
