// Long play: an hour of game time at 60 frames per second with seeded random buttons
// (presses, holds, resets at random moments), checking after every frame what must always
// hold, so a fault that needs hours of play to show up shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

#include "objects/Asteroid.h"
#include "objects/GameObject.h"
#include "states/PlayState.h"
#include "support/GameFixture.h"

namespace {

constexpr int FramesPerHour = 60 * 60 * 60;
constexpr int MostLiveObjects = 2000;

// A small generator of our own for the player's hands, apart from the game's rand().
class Hands {
 public:
  explicit Hands(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  bool chance(uint32_t inThousand) { return next() % 1000 < inThousand; }

 private:
  uint32_t state_;
};

// Kills still needed for a rock of each size: itself and everything it splits into.
int killsNeeded(uint8_t size) { return size == 3 ? 13 : size == 2 ? 4 : 1; }

bool finite(const Float3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class Soak : public GameFixture, public ::testing::WithParamInterface<uint32_t> {
 protected:
  // Everything that must hold at the end of a frame. Returns an empty string or what broke.
  std::string check() {
    GameState* state = gameContext.currentState;
    if (!state) return "no current state";
    std::set<const GameObject*> seen;
    std::set<std::string> deadNow;
    // The frame that hands the list to the game-over screen skips the walk that reaps.
    bool sameState = state == stateLastFrame_;
    std::set<std::string> names;
    int live = 0;
    int rockKills = 0;
    for (const GameObject* o = state->objects; o; o = o->next) {
      if (!seen.insert(o).second) return "the object list has a cycle";
      if (o->dead) {
        // Only objects killed in this frame's collision pass may still be linked.
        if (sameState && deadLastFrame_.count(o->name)) {
          return std::string("a dead object outlived its frame: ") + o->name;
        }
        deadNow.insert(o->name);
        continue;
      }
      ++live;
      names.insert(o->name);
      if (!finite(o->transform.position) || !finite(o->velocity) || !finite(o->prevPosition)) {
        return std::string("not finite: ") + o->name;
      }
      const Float3& p = o->transform.position;
      // A piece split off this frame has not moved yet: one born outside wraps in at its
      // first step.
      bool moved = namesLastFrame_.count(o->name) > 0;
      if (moved && o->wrapX && !(p.x > PlayfieldLeft && p.x <= PlayfieldRight)) {
        return std::string("outside in x while wrapping: ") + o->name + " " + std::to_string(p.x);
      }
      if (moved && o->wrapY && !(p.y > PlayfieldTop && p.y <= PlayfieldBottom)) {
        return std::string("outside in y while wrapping: ") + o->name + " " + std::to_string(p.y);
      }
      if (o->typeId() == ObjectTypeAsteroid) {
        rockKills += killsNeeded(static_cast<const Asteroid*>(o)->size);
      }
    }
    deadLastFrame_ = deadNow;
    namesLastFrame_ = names;
    stateLastFrame_ = state;
    if (live > MostLiveObjects) return "too many live objects: " + std::to_string(live);
    if (auto* play = dynamic_cast<PlayState*>(state)) {
      if (!sameState) ++gamesPlayed_;
      if (play->wave > furthestWave_) furthestWave_ = play->wave;
      if (play->rocksLeft < 0) return "rocksLeft below zero";
      if (play->rocksLeft != rockKills) {
        return "rocksLeft " + std::to_string(play->rocksLeft) + " but the rocks need " +
               std::to_string(rockKills);
      }
    }
    return {};
  }

  // One frame of a restless player: buttons go down and up at random, Start and Reset now
  // and then, thrust and turning in long holds.
  void playFrame(Hands& hands) {
    struct Control {
      int button;
      uint32_t pressPerThousand;
      uint32_t releasePerThousand;
    };
    static const Control controls[] = {
        {QeButtonFire, 400, 600},    {QeButtonThrust, 20, 30}, {QeButtonTurnLeft, 40, 30},
        {QeButtonTurnRight, 40, 30}, {QeButtonStart, 20, 500}, {QeButtonReset, 0, 900},
    };
    for (const Control& c : controls) {
      bool held = qeInpButton(c.button) % 2 == 1;
      uint32_t odds = held ? c.releasePerThousand : c.pressPerThousand;
      // Resets come rarely: about one every ten minutes.
      if (c.button == QeButtonReset && !held) odds = hands.next() % 36000 == 0 ? 1000 : 0;
      if (hands.chance(odds)) hold(c.button, !held);
    }
    runFrames(1, 1.0 / 60.0);
    // An hour of recorded sounds would fill the memory; nothing here reads them.
    fakeplatform::state().soundsPlayed.clear();
  }

  std::set<std::string> deadLastFrame_;
  const GameState* stateLastFrame_ = nullptr;
  std::set<std::string> namesLastFrame_;
  int gamesPlayed_ = 0;
  int furthestWave_ = 0;
};

TEST_P(Soak, AnHourOfRandomPlayKeepsEverythingInOrder) {
  glrec::setRecording(false);  // an hour of GL calls is nothing anyone reads
  startGame();
  std::srand(GetParam());
  Hands hands(GetParam());
  for (int frame = 1; frame <= FramesPerHour; ++frame) {
    playFrame(hands);
    std::string broken = check();
    ASSERT_EQ(broken, "") << "frame " << frame << " of seed " << GetParam();
  }
  // The hour was really played: many games, some of them past the first waves.
  EXPECT_GT(gamesPlayed_, 20);
  EXPECT_GT(furthestWave_, 3);
  std::cout << "games " << gamesPlayed_ << ", furthest wave " << furthestWave_ << "\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Values(1u, 2u, 3u));

}  // namespace
