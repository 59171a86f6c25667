// The object base: registration and names, the motion step with wrap-around and the ghost
// rule, on objects held by a bare state that runs none of the play rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameContext.h"
#include "objects/Asteroid.h"
#include "objects/GameObject.h"
#include "objects/Projectile.h"
#include "objects/Ship.h"
#include "support/GameFixture.h"
#include "support/RecordingState.h"

namespace {

// Each test starts from a running game whose first screen has been replaced by a recording state.
// The swap does not reset the serial counter, so the first object a test creates gets number 2.
class Objects : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The log is a static of the class, so entries left by an earlier test in the same run would
    // upset the exact comparisons below.
    RecordingState::forget();
    startGame();  // the scene camera takes serial 1
    // Logs every event with the object's radius as it was when the event arrived.
    switchState(new RecordingState(RecordingState::Radius), false);
  }

  // Places an object with chosen motion values, written after createObject returns so that they
  // replace whatever creation set. It needs a current state, which SetUp provides. prevPosition
  // starts level with position, so a difference after a frame comes from the motion step.
  PlainObject* body(Float3 position, Float3 velocity, float radius, bool wrapX, bool wrapY) {
    PlainObject* b = createObject<PlainObject>();
    b->position() = position;
    b->prevPosition = position;
    b->velocity = velocity;
    b->radius = radius;
    b->wrapX = wrapX;
    b->wrapY = wrapY;
    return b;
  }
};

TEST_F(Objects, NamesComeFromTheKindAndTheSerialSharedWithTheCamera) {
  createObject<PlainObject>();
  createObject<Asteroid>(nullptr, 0.0f);
  Ship* ship = createObject<Ship>();
  createObject<Projectile>(ship);
  // Announced before the kind sets itself up: every radius is still 0.
  EXPECT_EQ(RecordingState::log,
            (std::vector<std::string>{"created object2 r=0", "created asteroid3 r=0",
                                      "created ship4 r=0", "created proj5 r=0"}));
  // The counter holds the last serial given out, not the next one: the camera and four objects
  // make 5.
  EXPECT_EQ(gameContext.serial, 5);
}

// "asteroid" takes eight of the fifteen characters and leaves room for seven digits. Serial
// 12345678 is therefore cut to 1234567, so two objects can bear the same name and a long name does
// not identify one.
TEST_F(Objects, NamesHoldFifteenCharacters) {
  const struct {
    int serialBefore;
    const char* name;
  } cases[] = {
      {1234566, "asteroid1234567"}, {12345677, "asteroid1234567"},  // the eighth digit does not fit
  };
  for (const auto& c : cases) {
    // The serial goes up before the name is made, so each case starts one below the number it is
    // about.
    gameContext.serial = c.serialBefore;
    Asteroid* rock = createObject<Asteroid>(nullptr, 0.0f);
    ASSERT_NE(rock, nullptr);
    EXPECT_STREQ(rock->name, c.name);
  }
}

TEST_F(Objects, NoKindIsCreatedWithoutACurrentStateAndNoRockDrawsAtRandom) {
  gameStop();
  long live = engine::memory::liveAllocations();
  int serial = gameContext.serial;
  std::srand(3);
  // Keeps the first number that seed 3 yields, then seeds again. If a refused creation drew even
  // once, the rand() after the three calls would return the second number of the sequence instead.
  int firstDraw = std::rand();
  std::srand(3);
  EXPECT_EQ(createObject<Asteroid>(nullptr, 10.0f), nullptr);
  EXPECT_EQ(createObject<Ship>(), nullptr);
  EXPECT_EQ(createObject<Projectile>(nullptr), nullptr);
  EXPECT_EQ(std::rand(), firstDraw);
  EXPECT_EQ(engine::memory::liveAllocations(), live);
  EXPECT_EQ(gameContext.serial, serial);
  EXPECT_TRUE(RecordingState::log.empty());
}

// One motion step of half a second; every value below is exact in floats.
TEST_F(Objects, MotionStepWrapsAtTheEdgesAndSwitchesFlagsOnOnceWhollyInside) {
  // The field runs from 5 to 795 in x and from 65 to 595 in y, so a wrap shifts by 790 or 530.
  // Only the low edge itself wraps: 6 - 1 = 5 becomes 795, which stays put when reached from
  // inside. prev is the end position less the step, here 795 + 1 = 796, so the path between them
  // stays one step long. A flag already on stays on: in the last case y ends at 65.5 with radius
  // 10, partly outside, and wrapY is still set.
  const struct {
    const char* what;
    Float3 start, velocity;
    float radius;
    bool wrapX, wrapY;
    Float3 end, prev;
    bool endWrapX, endWrapY;
  } cases[] = {
      {"no wrap",
       {400, 330, 0},
       {2, -2, 0},
       0,
       true,
       true,
       {401, 329, 0},
       {400, 330, 0},
       true,
       true},
      {"x reaching 5 wraps",
       {6, 330, 0},
       {-2, 0, 0},
       0,
       true,
       true,
       {795, 330, 0},
       {796, 330, 0},
       true,
       true},
      {"x reaching 795 stays",
       {794, 330, 0},
       {2, 0, 0},
       0,
       true,
       true,
       {795, 330, 0},
       {794, 330, 0},
       true,
       true},
      {"x past 795 wraps",
       {794.5f, 330, 0},
       {2, 0, 0},
       0,
       true,
       true,
       {5.5f, 330, 0},
       {4.5f, 330, 0},
       true,
       true},
      {"y reaching 65 wraps",
       {400, 66, 0},
       {0, -2, 0},
       0,
       true,
       true,
       {400, 595, 0},
       {400, 596, 0},
       true,
       true},
      {"y reaching 595 stays",
       {400, 594, 0},
       {0, 2, 0},
       0,
       true,
       true,
       {400, 595, 0},
       {400, 594, 0},
       true,
       true},
      {"y past 595 wraps",
       {400, 594.5f, 0},
       {0, 2, 0},
       0,
       true,
       true,
       {400, 65.5f, 0},
       {400, 64.5f, 0},
       true,
       true},
      {"both wrap: prev from the final position",
       {794.5f, 594.5f, 0},
       {2, 2, 0},
       0,
       true,
       true,
       {5.5f, 65.5f, 0},
       {4.5f, 64.5f, 0},
       true,
       true},
      {"both wrap the other way",
       {6, 66, 0},
       {-2, -2, 0},
       0,
       true,
       true,
       {795, 595, 0},
       {796, 596, 0},
       true,
       true},
      {"clear x: left side exactly on 5 stays clear",
       {14, 330, 0},
       {2, 0, 0},
       10,
       false,
       false,
       {15, 330, 0},
       {14, 330, 0},
       false,
       true},
      {"clear x: right side exactly on 795 switches on",
       {784, 330, 0},
       {2, 0, 0},
       10,
       false,
       false,
       {785, 330, 0},
       {784, 330, 0},
       true,
       true},
      {"clear x: leaving on the left keeps going",
       {3, 330, 0},
       {-20, 0, 0},
       10,
       false,
       true,
       {-7, 330, 0},
       {3, 330, 0},
       false,
       true},
      {"clear y: top side exactly on 65 stays clear",
       {400, 74, 0},
       {0, 2, 0},
       10,
       false,
       false,
       {400, 75, 0},
       {400, 74, 0},
       true,
       false},
      {"clear y: bottom side exactly on 595 switches on",
       {400, 584, 0},
       {0, 2, 0},
       10,
       false,
       false,
       {400, 585, 0},
       {400, 584, 0},
       true,
       true},
      {"clear x does not stop a wrap in y",
       {-50, 594.5f, 0},
       {0, 2, 0},
       10,
       false,
       true,
       {-50, 65.5f, 0},
       {-50, 64.5f, 0},
       false,
       true},
  };
  std::vector<PlainObject*> bodies;
  // All bodies exist before the single frame, so one step moves them together, and bodies[i] keeps
  // the index of its case.
  for (const auto& c : cases)
    bodies.push_back(body(c.start, c.velocity, c.radius, c.wrapX, c.wrapY));
  runFrames(1, 0.5);
  // The expected positions hold only for a step of exactly half a second, so stop here if the
  // frame came out at another length.
  ASSERT_EQ(gameContext.frameDelta, 0.5f);
  for (size_t i = 0; i < bodies.size(); ++i) {
    const auto& c = cases[i];
    const PlainObject& b = *bodies[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(b.position().x, c.end.x);
    EXPECT_EQ(b.position().y, c.end.y);
    EXPECT_EQ(b.position().z, 0.0f);
    EXPECT_EQ(b.prevPosition.x, c.prev.x);
    EXPECT_EQ(b.prevPosition.y, c.prev.y);
    EXPECT_EQ(b.wrapX, c.endWrapX);
    EXPECT_EQ(b.wrapY, c.endWrapY);
  }
}

TEST_F(Objects, GhostOffsetsOnlyOverAnEdgeTheObjectWrapsAcross) {
  // An offset is a whole field width or height towards the opposite side, and 0 means no copy on
  // that axis. At x = 30 with radius 35 the left side lies at -5, below 5, which gives +790; at x
  // = 40 it lies exactly on 5 and gives 0. With radius 400 the sides are at 0 and 800, past both
  // edges, and the low edge decides.
  const struct {
    const char* what;
    float x, y, radius;
    bool wrapX, wrapY;
    float dx, dy;
  } cases[] = {
      {"inside: one copy", 400, 330, 35, true, true, 0, 0},
      {"over the left edge", 30, 330, 35, true, true, 790, 0},
      {"left side exactly on the edge", 40, 330, 35, true, true, 0, 0},
      {"over the right edge", 770, 330, 35, true, true, -790, 0},
      {"right side exactly on the edge", 760, 330, 35, true, true, 0, 0},
      {"over the top edge", 400, 90, 35, true, true, 0, 530},
      {"top side exactly on the edge", 400, 100, 35, true, true, 0, 0},
      {"over the bottom edge", 400, 570, 35, true, true, 0, -530},
      {"bottom side exactly on the edge", 400, 560, 35, true, true, 0, 0},
      {"corner: four copies", 20, 580, 35, true, true, 790, -530},
      {"flags clear: never ghosted", -100, 30, 35, false, false, 0, 0},
      {"only the wrapping axis is ghosted", -100, 90, 35, false, true, 0, 530},
      {"over both sides: left and top win", 400, 330, 400, true, true, 790, 530},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No frame runs in this test, so position and flags reach ghostOffsets just as the case gives
    // them, even where a motion step would have wrapped the object.
    PlainObject* b = body({c.x, c.y, 0}, {}, c.radius, c.wrapX, c.wrapY);
    GhostOffsets ghost = b->ghostOffsets();
    EXPECT_EQ(ghost.dx, c.dx);
    EXPECT_EQ(ghost.dy, c.dy);
  }
}

}  // namespace
