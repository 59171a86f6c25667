// The keys: freeglut's key callbacks, turned into the engine's keys. freeglut reports no Pause
// key, and no key let go while another window had the focus: the system's own folder gives
// both (desktop.h's `os`).
#include <GL/freeglut.h>

#include <cctype>

#include "engine/platform.h"
#include "engine/platform/freeglut/desktop.h"

namespace engine::platform {
namespace {

constexpr unsigned char EscapeCharacter = 27;

// The characters freeglut reports for keys, a letter in its lower case: with or without Shift
// it is the one key.
constexpr backend::KeyRow<int> Characters[] = {
    {' ', Key::Space}, {'r', Key::R}, {'p', Key::P}, {'m', Key::M}, {EscapeCharacter, Key::Escape},
};

// freeglut's special keys.
constexpr backend::KeyRow<int> SpecialKeys[] = {
    {GLUT_KEY_UP, Key::Up},       {GLUT_KEY_DOWN, Key::Down}, {GLUT_KEY_LEFT, Key::Left},
    {GLUT_KEY_RIGHT, Key::Right}, {GLUT_KEY_F11, Key::F11},
};

static_assert((backend::keysIn(Characters) | backend::keysIn(SpecialKeys) |
               backend::keyBit(Key::Pause)) == backend::EveryKey,
              "a key freeglut reports has no row in Characters or SpecialKeys");

bool same(int a, int b) { return a == b; }

bool characterKey(unsigned char character, Key& key) {
  return backend::keyOf(Characters, std::tolower(character), same, key);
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
  if (backend::keyOf(SpecialKeys, special, same, key)) backend::pressKey(key);
}

void onSpecialUp(int special, int, int) {
  Key key = Key::Up;
  if (backend::keyOf(SpecialKeys, special, same, key)) backend::releaseKey(key);
}

}  // namespace

void backend::startKeyboard() {
  glutKeyboardFunc(onKeyDown);
  glutKeyboardUpFunc(onKeyUp);
  glutSpecialFunc(onSpecialDown);
  glutSpecialUpFunc(onSpecialUp);
  // Per window; glutSetKeyRepeat would change the whole X server's setting.
  glutIgnoreKeyRepeat(1);
}

void backend::stopKeyboard() { releaseAllKeys(); }

void backend::releaseKeysLetGoElsewhere() {
  if (!anyKeyHeld()) return;
  bool down[KeyCount] = {};
  if (os::keysDown(down)) releaseKeysUp(down);
}

}  // namespace engine::platform
