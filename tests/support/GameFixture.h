// A fixture for tests that run the real game against the stand-ins: a fresh engine core,
// platform and GL recorder per test, frames driven at chosen times, and a leak check at the
// end of every test.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/qe.h"
#include "game/GameContext.h"
#include "game/gameMain.h"
#include "support/fakePlatform.h"
#include "support/glRecorder.h"

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
    engine::setProgramFolder("/opt/vorlane/bin");
    gameContext = GameContext{};
  }

  void TearDown() override {
    gameStop();
    EXPECT_EQ(engine::memory::liveAllocations(), 0) << "objects leaked";
  }

  // gameInit, the frame step registration and gameStart, as gameMain does them.
  void startGame() {
    gameInit();
    qeObjAddFnc(frameStep);
    gameStart();
  }

  // Runs one frame at the given engine time.
  void frameAt(double time) { engine::runFrame(time); }

  // Runs frames of dt seconds each, continuing from the last frame's time.
  void runFrames(int count, double dt = 1.0 / 60.0) {
    for (int i = 0; i < count; ++i) {
      clock_ += dt;
      engine::runFrame(clock_);
    }
  }

  static void hold(int button, bool held = true) {
    engine::input::setHeld(button, engine::ButtonSource::Keyboard, held);
  }

  // Presses and holds a button for the next frame, then releases it after.
  void tap(int button, double dt = 1.0 / 60.0) {
    hold(button);
    runFrames(1, dt);
    hold(button, false);
  }

  double clock_ = 0.0;
};
