// The keys as the X server holds them: which are down at this moment, whichever window has the
// focus, from the keymap our own connection reads. The Pause key, which freeglut does not
// report, comes from that connection too (displayWatch.cpp).
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "engine/platform/x11/x11.h"

namespace engine::platform::backend {
namespace {

// Each key's X name.
constexpr KeyRow<KeySym> KeySyms[] = {
    {XK_Up, Key::Up},       {XK_Down, Key::Down},     {XK_Left, Key::Left}, {XK_Right, Key::Right},
    {XK_space, Key::Space}, {XK_r, Key::R},           {XK_p, Key::P},       {XK_m, Key::M},
    {XK_Pause, Key::Pause}, {XK_Escape, Key::Escape}, {XK_F11, Key::F11},
};
static_assert(keysIn(KeySyms) == EveryKey, "a key has no row in the X keysym table");

struct Keymap {
  Display* display = nullptr;
  KeyCode codes[KeyCount] = {};  // 0 for a key the keyboard does not have
};

Keymap keymap;

}  // namespace

void learnKeymap() {
  keymap = Keymap{};
  keymap.display = ownDisplay();
  if (keymap.display == nullptr) return;
  for (const KeyRow<KeySym>& row : KeySyms) {
    keymap.codes[static_cast<int>(row.key)] = XKeysymToKeycode(keymap.display, row.native);
  }
}

void forgetKeymap() { keymap = Keymap{}; }

bool os::keysDown(bool (&down)[KeyCount]) {
  if (keymap.display == nullptr) return false;
  char keys[32] = {};
  XQueryKeymap(keymap.display, keys);
  for (int i = 0; i < KeyCount; ++i) {
    const unsigned code = keymap.codes[i];
    // A key without a code on this keyboard is left as it is.
    down[i] = code == 0 || ((static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1u) != 0;
  }
  return true;
}

}  // namespace engine::platform::backend
