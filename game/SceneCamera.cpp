/*
 * Fixes the lens and pose at construction, then rebuilds both GL matrices from them and the
 * window's current shape on each apply.
 */
#include "game/SceneCamera.h"

#include "engine/gl.h"
#include "game/GameContext.h"

SceneCamera::SceneCamera() {
  ++gameContext.serial;
  szfmt(name, 16, "cam%d", gameContext.serial);
  halfFov = 0.5235988f;
  nearPlane = 1.0f;
  farPlane = 200.0f;
  // tan(pi / 6) * 1 is about 0.577.
  top = MathTanf(halfFov) * nearPlane;
  eye = Float3(0.0f, 100.0f, 0.0f);
  target = Float3(0.0f, 0.0f, 0.0f);
  // The view runs straight down y, so up must lie off that axis.
  up = Float3(0.0f, 0.0f, -1.0f);
  view.setIdentity();
}

int SceneCamera::apply() {
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  if (qeGetWindowSize(&windowWidth, &windowHeight) < 0) return -2;
  aspect = windowWidth / windowHeight;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-top * aspect, top * aspect, -top, top, nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  qeCamLookAtM12f(view.data(), eye.data(), target.data(), up.data());
  qeGLM12f(view.data());
  return 0;
}
