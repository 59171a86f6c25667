// The keys held, kept once for every platform. A platform reads its own events and says which
// of the engine's keys went down or up; this reports a key's press when it goes down and its
// release when it comes up, so an auto-repeat or a second release is no event. Each platform's
// part is its table from its native codes to the engine's keys, which keyTableCovers checks
// at compile time.
#pragma once

#include <cstddef>

#include "engine/platform/backend.h"

namespace engine::platform::backend {

void pressKey(Key key);
void releaseKey(Key key);
bool keyHeld(Key key);
bool anyKeyHeld();
// Lets go of every key held: the window closed, or the page lost the focus.
void releaseAllKeys();
// Lets go of each key held that the system says is up now: a key let go while another window
// had the focus, whose release went to that window. `downNow` is indexed by Key.
void releaseKeysUp(const bool (&downNow)[KeyCount]);

// A row of a platform's key table: a native code and the key it stands for.
template <typename Native>
struct KeyRow {
  Native native;
  Key key;
};

constexpr unsigned keyBit(Key key) { return 1u << static_cast<unsigned>(key); }
constexpr unsigned EveryKey = (1u << KeyCount) - 1u;
static_assert(KeyCount < 32, "the keys are sets of bits of an unsigned");

// The keys a table has rows for, as bits by Key.
template <typename Native, size_t Rows>
constexpr unsigned keysIn(const KeyRow<Native> (&table)[Rows]) {
  unsigned keys = 0;
  for (const KeyRow<Native>& row : table) keys |= keyBit(row.key);
  return keys;
}

// The key a native code stands for; false for a code no key has. `same` compares two codes
// (strings compare by their text).
template <typename Native, size_t Rows, typename Same>
bool keyOf(const KeyRow<Native> (&table)[Rows], const Native& native, Same same, Key& key) {
  for (const KeyRow<Native>& row : table) {
    if (same(row.native, native)) {
      key = row.key;
      return true;
    }
  }
  return false;
}

}  // namespace engine::platform::backend
