// The keys held, for every platform: a key's press and release each reported once.
#include "engine/platform/keys.h"

#include <bitset>

namespace engine::platform::backend {
namespace {

std::bitset<KeyCount> held;

void change(Key key, bool down) {
  const auto index = static_cast<size_t>(key);
  if (held[index] == down) return;
  held[index] = down;
  report({down ? Event::Kind::KeyDown : Event::Kind::KeyUp, key});
}

}  // namespace

void pressKey(Key key) { change(key, true); }

void releaseKey(Key key) { change(key, false); }

bool keyHeld(Key key) { return held[static_cast<size_t>(key)]; }

bool anyKeyHeld() { return held.any(); }

void releaseAllKeys() {
  for (int i = 0; i < KeyCount; ++i) releaseKey(static_cast<Key>(i));
}

void releaseKeysUp(const bool (&downNow)[KeyCount]) {
  for (int i = 0; i < KeyCount; ++i) {
    if (!downNow[i]) releaseKey(static_cast<Key>(i));
  }
}

}  // namespace engine::platform::backend
