// The keys: freeglut's key callbacks, and the Pause key (which freeglut does not report) from
// our own window procedure (window.cpp), turned into key events. A key held is reported once,
// however long it auto-repeats. Windows also tells which keys are down now, to let go of keys
// released while the window did not have the focus, whose releases went to another window.
#include <GL/freeglut.h>
#include <windows.h>

#include <cctype>

#include "engine/platform.h"
#include "engine/platform/windows/win32.h"

namespace engine::platform {
namespace {

// Each key's virtual-key code, by Key: it asks Windows whether the key is still down. A letter's
// is the key that types it in the keyboard's layout, as freeglut's characters are.
constexpr int VirtualKeys[KeyCount] = {
    VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_SPACE, 'R', 'P', 'M', VK_PAUSE, VK_ESCAPE, VK_F11,
};

constexpr unsigned char EscapeCharacter = 27;

struct KeyboardState {
  bool started = false;
  bool held[KeyCount] = {};
};

KeyboardState keys;

bool& heldFlag(Key key) { return keys.held[static_cast<int>(key)]; }

// The key of a character freeglut reports; false for one no key stands for. Letters are their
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

// Shift pressed or let go during a hold changes whether freeglut reports 'r' or 'R' on
// release: both are the one key.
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
  // Per window, as on the desktop.
  glutIgnoreKeyRepeat(1);
  keys.started = true;
}

void backend::stopKeyboard() {
  releaseAllKeys();
  keys = KeyboardState{};
}

void backend::releaseAllKeys() {
  for (int i = 0; i < KeyCount; ++i) releaseKey(static_cast<Key>(i));
}

void backend::releaseKeysUpNow() {
  if (!keys.started) return;
  for (int i = 0; i < KeyCount; ++i) {
    // The top bit: down at this moment, whichever window has the focus.
    const bool down =
        (static_cast<unsigned short>(GetAsyncKeyState(VirtualKeys[i])) & 0x8000u) != 0;
    if (keys.held[i] && !down) releaseKey(static_cast<Key>(i));
  }
}

}  // namespace engine::platform
