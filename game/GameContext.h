// The process-wide values every part of the game reads: the current screen, the scene
// camera, the serial counter that numbers names, and the frame's time and duration.
#pragma once

#include <cstdint>

class GameState;
class SceneCamera;

struct GameContext {
  GameState* currentState = nullptr;
  SceneCamera* camera = nullptr;
  int32_t serial = 0;       // last serial handed out; incremented before each use
  float frameDelta = 0.0f;  // seconds since the previous frame
  float frameTime = 0.0f;   // the engine's time of this frame, seconds
};

extern GameContext gameContext;
