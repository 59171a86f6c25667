// The game's sounds: the names it plays them by, their flags and their files. This is the one
// list of them. tools/soundgen synthesises each file, by the sound's name, into the program's
// snd/ folder; the build reads the file names from the paths here, so each path is written
// out whole, on its entry's line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/qe.h"

struct SoundDef {
  const char* name;  // null in the row that ends the table
  uint32_t flags;    // the engine's sound flags
  int32_t reserved;
  const char* path;  // from the program's folder; the stop-all entry names no file
};

// Each sound restarts on a voice of its own, but the two jingles share one: either cuts the
// other off. Readers go row by row up to the row with no name.
inline constexpr SoundDef soundTable[] = {
    {"fire", qeSoundVoice(0), 0, "../snd/vorlaneFire.wav"},
    {"explode", qeSoundVoice(1), 0, "../snd/vorlaneExplode.wav"},
    {"spawn", qeSoundVoice(2), 0, "../snd/vorlaneSpawn.wav"},
    {"die", qeSoundVoice(3), 0, "../snd/vorlaneDie.wav"},
    {"gamestart", qeSoundVoice(4), 0, "../snd/vorlaneGameStart.wav"},
    {"gameover", qeSoundVoice(4), 0, "../snd/vorlaneGameOver.wav"},
    {"music", qeSoundVoice(5) | QeSoundLoop, 0, "../snd/vorlaneSolariumSuspende.wav"},
    {"stop all", QeSoundStopAll, 0, "stopall"},
    {nullptr, 0, 0, nullptr},
};

// A row after the end row would never be loaded.
constexpr bool soundTableEndsAtItsLastRow() {
  size_t last = std::size(soundTable) - 1;
  for (size_t i = 0; i < last; ++i) {
    if (!soundTable[i].name) return false;
  }
  return !soundTable[last].name;
}
static_assert(soundTableEndsAtItsLastRow(), "only the sound table's last row has no name");
