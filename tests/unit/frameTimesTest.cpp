// Frames of no time, of a microsecond and a ten-second stall, on every screen: the game
// takes them in its stride, and a stall does not let a rock slip past the ship unseen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "objects/Asteroid.h"
#include "objects/Ship.h"
#include "states/GameOverState.h"
#include "states/PlayState.h"
#include "states/TitleState.h"
#include "support/GameFixture.h"

namespace {

bool everythingFinite() {
  for (GameObject* o = gameContext.currentState->objects; o; o = o->next) {
    const Float3& p = o->transform.position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(o->velocity.x)) return false;
  }
  return true;
}

GameObject* liveOfType(int typeId) {
  for (GameObject* o = gameContext.currentState->objects; o; o = o->next) {
    if (!o->dead && o->typeId() == typeId) return o;
  }
  return nullptr;
}

class FrameTimes : public GameFixture {
 protected:
  // Runs frames of each odd length in turn, each after a few ordinary ones.
  void oddFrames() {
    for (double dt : {0.0, 1e-6, 10.0, 0.0, 1e-6}) {
      runFrames(3);
      runFrames(1, dt);
      ASSERT_NE(gameContext.currentState, nullptr);
      ASSERT_TRUE(everythingFinite()) << "after a frame of " << dt << " s";
      ASSERT_GE(gameContext.frameDelta, 0.0f);
    }
  }

  void toGameOver() {
    auto* play = static_cast<PlayState*>(gameContext.currentState);
    play->lives = 0;
    liveOfType(ObjectTypeShip)->kill();
    runFrames(1, 5.0);  // the pause runs out in one long frame
    ASSERT_NE(dynamic_cast<GameOverState*>(gameContext.currentState), nullptr);
  }
};

TEST_F(FrameTimes, EveryScreenTakesOddFrames) {
  startGame();
  std::srand(11);
  oddFrames();
  EXPECT_NE(dynamic_cast<TitleState*>(gameContext.currentState), nullptr);
  tap(QeButtonStart);
  oddFrames();
  ASSERT_NE(dynamic_cast<PlayState*>(gameContext.currentState), nullptr);
  toGameOver();
  oddFrames();
  EXPECT_NE(dynamic_cast<GameOverState*>(gameContext.currentState), nullptr);
}

TEST_F(FrameTimes, AFrameOfNoTimeMovesNothingAndRunsNoClock) {
  startGame();
  tap(QeButtonStart);
  auto* play = static_cast<PlayState*>(gameContext.currentState);
  liveOfType(ObjectTypeShip)->kill();
  runFrames(1);
  float pause = play->respawnTimer;
  GameObject* rock = liveOfType(ObjectTypeAsteroid);
  Float3 before = rock->transform.position;
  runFrames(1, 0.0);
  EXPECT_EQ(play->respawnTimer, pause);
  EXPECT_EQ(rock->transform.position.x, before.x);
  EXPECT_EQ(rock->transform.position.y, before.y);
}

TEST_F(FrameTimes, AStallDoesNotLetARockPassThroughTheShip) {
  startGame();
  tap(QeButtonStart);
  auto* rock = static_cast<Asteroid*>(liveOfType(ObjectTypeAsteroid));
  // A rock wrapping left of the ship, heading straight through it: in a 10 s frame it ends
  // far beyond, and only the swept test sees it cross.
  rock->wrapX = rock->wrapY = true;
  rock->transform.position = Float3(100, 330, 0);
  rock->velocity = Float3(60, 0, 0);
  runFrames(1, 10.0);
  EXPECT_EQ(liveOfType(ObjectTypeShip), nullptr) << "the ship was not hit";
  EXPECT_EQ(fakeplatform::state().soundsPlayed.back(), "die");
}

}  // namespace
