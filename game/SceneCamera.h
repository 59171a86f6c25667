// The perspective camera applied once per frame, before the flat bitmap camera takes over
// for drawing: depth testing on, a 60-degree projection fitted to the window's shape, and a
// view from (0, 100, 0) down at the origin.
#pragma once

#include "engine/qe.h"
#include "math/Float3.h"
#include "math/M12f.h"

class SceneCamera : public qe {
 public:
  // Takes the next serial number for its name ("cam1" after every start).
  SceneCamera();
  // 0, or -2 when the window size cannot be read (depth testing is on either way).
  int apply();

  char name[16] = {};
  float halfFov = 0.5235988f;  // pi / 6
  float nearPlane = 1.0f;
  float farPlane = 200.0f;
  float windowWidth = 0.0f;  // written by every apply
  float windowHeight = 0.0f;
  float aspect = 0.0f;
  float top = 0.0f;  // half the near plane's height, fixed at construction
  Float3 eye;
  Float3 target;
  Float3 up;
  M12f view;
};
