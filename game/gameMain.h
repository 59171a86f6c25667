// The game's life: one-time set-up, (re)start on the title screen, the step the engine runs
// every frame, and the tear-down.
#pragma once

#include <cstdint>

// The picture, in the engine's pixels: the window opens at this size and the HUD's frame
// reaches its edges.
constexpr int WindowWidth = 800;
constexpr int WindowHeight = 600;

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
