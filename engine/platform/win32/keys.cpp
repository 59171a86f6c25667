// The keys as Windows holds them: which are down at this moment, whichever window has the
// focus. The Pause key, which freeglut does not report, comes from our window procedure
// (window.cpp).
#include <windows.h>

#include "engine/platform/freeglut/desktop.h"

namespace engine::platform::backend {
namespace {

// Each key's virtual-key code. A letter's is the key that types it in the keyboard's layout, as
// freeglut's characters are.
constexpr KeyRow<int> VirtualKeys[] = {
    {VK_UP, Key::Up},       {VK_DOWN, Key::Down},
    {VK_LEFT, Key::Left},   {VK_RIGHT, Key::Right},
    {VK_SPACE, Key::Space}, {'R', Key::R},
    {'P', Key::P},          {'M', Key::M},
    {VK_PAUSE, Key::Pause}, {VK_ESCAPE, Key::Escape},
    {VK_F11, Key::F11},
};
static_assert(keysIn(VirtualKeys) == EveryKey, "a key has no row in the virtual-key table");

}  // namespace

bool os::keysDown(bool (&down)[KeyCount]) {
  for (const KeyRow<int>& row : VirtualKeys) {
    // The top bit: down at this moment, whichever window has the focus.
    down[static_cast<int>(row.key)] =
        (static_cast<unsigned short>(GetAsyncKeyState(row.native)) & 0x8000u) != 0;
  }
  return true;
}

}  // namespace engine::platform::backend
