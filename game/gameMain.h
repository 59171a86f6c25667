// The game's life: one-time set-up, (re)start on the title screen, the step the engine runs
// every frame, and the tear-down.
#pragma once

// The picture, in the engine's pixels: the window opens at this size and the HUD's frame
// reaches its edges.
constexpr int WindowWidth = 800;
constexpr int WindowHeight = 600;

int gameMain();
int gameInit();
int gameStart();
void gameStop();
int frameStep();
