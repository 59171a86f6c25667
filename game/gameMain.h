// The game's life: one-time set-up, (re)start on the title screen, the step the engine runs
// every frame, and the tear-down.
#pragma once

#include <cstdint>

struct SoundDef {
  const char* name;  // null ends the table
  uint32_t flags;    // the engine's sound flags
  int32_t reserved;
  const char* path;
};

extern const SoundDef soundTable[];

int gameMain();
int gameInit();
int gameStart();
void gameStop();
int frameStep();
