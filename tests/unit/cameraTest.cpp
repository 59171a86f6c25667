// The scene camera: named from the shared serial, fitted to the window's shape each frame.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "game/SceneCamera.h"
#include "objects/GameObject.h"
#include "states/GameState.h"
#include "support/GameFixture.h"

namespace {

using Camera = GameFixture;

TEST_F(Camera, AppliesDepthTestThenAProjectionFittedToTheWindowAndTheView) {
  SceneCamera* camera = new SceneCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_STREQ(camera->name, "cam1");
  // 0.57735 is the tangent of 30 degrees, so with the near plane at 1 the view spans 60 degrees
  // vertically.
  EXPECT_NEAR(camera->top, 0.57735f, 1e-5);
  fakeplatform::state().width = 1000;
  fakeplatform::state().height = 500;
  EXPECT_EQ(camera->apply(), 0);
  EXPECT_EQ(camera->aspect, 2.0f);
  std::vector<std::string> expected = {"glDepthFunc",    "glEnable",     "glMatrixMode",
                                       "glLoadIdentity", "glFrustum",    "glMatrixMode",
                                       "glLoadIdentity", "glMultMatrixf"};
  EXPECT_EQ(glrec::names(), expected);
  EXPECT_EQ(glrec::calls()[0].args[0], GL_LEQUAL);
  EXPECT_EQ(glrec::calls()[1].args[0], GL_DEPTH_TEST);
  std::vector<double> frustum = glrec::named("glFrustum")[0].args;
  double top = camera->top;
  // Left and right are the top scaled by the aspect, 1000 / 500 = 2, giving about 1.1547 either
  // side. Doubling is exact in floating point, so whole vectors can be compared without a
  // tolerance.
  EXPECT_EQ(frustum, (std::vector<double>{-top * 2.0f, top * 2.0f, -top, top, 1.0, 200.0}));

  // A narrower window changes only the projection's width.
  glrec::clear();
  // The height stays 500, so the aspect becomes 1 and the right edge equals the top.
  fakeplatform::state().width = 500;
  camera->apply();
  frustum = glrec::named("glFrustum")[0].args;
  EXPECT_DOUBLE_EQ(frustum[1], top);
  EXPECT_DOUBLE_EQ(frustum[3], top);
  // Called directly, this releases the storage without running a destructor.
  qe::operator delete(camera);
}

TEST_F(Camera, WithoutAWindowSizeItOnlyTurnsDepthTestingOn) {
  SceneCamera* camera = new SceneCamera();
  fakeplatform::state().windowAvailable = false;
  EXPECT_EQ(camera->apply(), -2);
  // The depth calls come before the size is needed, so they remain on failure while no matrix is
  // touched.
  EXPECT_EQ(glrec::names(), (std::vector<std::string>{"glDepthFunc", "glEnable"}));
  qe::operator delete(camera);
}

TEST_F(Camera, EveryStartAndResetNamesItCamOneAndTheFirstObjectTwo) {
  startGame();
  // The second round shows that a reset restarts the numbering; otherwise the names would keep
  // counting up.
  for (int round = 0; round < 2; ++round) {
    EXPECT_STREQ(gameContext.camera->name, "cam1");
    tap(QeButtonStart);
    GameObject* oldest = gameContext.currentState->objects;
    while (oldest->next) oldest = oldest->next;
    // The camera has taken 1, so the object at the list's tail gets 2.
    EXPECT_STREQ(oldest->name, "hud2");
    tap(QeButtonReset);
  }
}

}  // namespace
