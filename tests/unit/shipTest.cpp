// The ship and its shots, driven through the real frame step with held and tapped buttons.
#include "objects/Ship.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/GameContext.h"
#include "game/buttons.h"
#include "objects/Asteroid.h"
#include "objects/Projectile.h"
#include "support/GameFixture.h"
#include "support/RecordingState.h"

namespace {

// Builds the expected rotation about z, in radians. The unturned nose points along +y, so a
// quarter turn of -1.5707964 makes it point along +x.
Mat33 turnedBy(float angle) {
  Mat33 r;
  r.setFromAngles({0, 0, angle});
  return r;
}

// Puts the ship in an otherwise empty RecordingState, so the only objects and log lines are those
// a test causes. Buttons go through the real frame step, and results are read from the ship, the
// shots, the sounds and the log.
class Ships : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Emptied before anything is created, so the log opens with the ship's own creation.
    RecordingState::forget();
    startGame();
    bench = new RecordingState();
    // Must come before the ship is made, because a new object joins the current state.
    switchState(bench, false);
    ship = createObject<Ship>();
    // Starting the game plays the music; clearing it lets tests compare the whole list of sounds.
    fakeplatform::state().soundsPlayed.clear();
  }

  // Skips dead projectiles, since a killed object stays linked until a later walk reaps it.
  std::vector<Projectile*> shots() const {
    std::vector<Projectile*> out;
    for (GameObject* o = bench->objects; o; o = o->next) {
      if (o->typeId() == ObjectTypeProjectile && !o->dead)
        out.push_back(static_cast<Projectile*>(o));
    }
    return out;
  }

  static std::vector<std::string> sounds() { return fakeplatform::state().soundsPlayed; }

  RecordingState* bench = nullptr;
  Ship* ship = nullptr;
};

TEST_F(Ships, ANewShipStandsAtTheCentreAtRestNoseDown) {
  EXPECT_STREQ(ship->name, "ship2");
  EXPECT_EQ(ship->position().x, 400.0f);
  EXPECT_EQ(ship->position().y, 330.0f);
  EXPECT_EQ(ship->position().z, 0.0f);
  // Equal to the position, so the ship shows no travel before its first step.
  EXPECT_EQ(ship->prevPosition.x, 400.0f);
  EXPECT_EQ(ship->prevPosition.y, 330.0f);
  EXPECT_EQ(ship->velocity.lengthSquared(), 0.0f);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ship->transform.rotation.m[i], Mat33().m[i]) << i;
  // The distance from the mesh's origin to its nose corner (0, 20, 1): 400 + 1 under the root.
  EXPECT_EQ(ship->radius, std::sqrt(401.0f));
  EXPECT_TRUE(ship->wrapX);
  EXPECT_TRUE(ship->wrapY);
}

TEST_F(Ships, OneTurnButtonTurnsOnTheRightOfTheRotationBothOrNeitherDoNot) {
  const struct {
    bool left, right;
    float angle;  // per second
  } cases[] = {{false, false, 0}, {true, true, 0}, {true, false, -3.14f}, {false, true, 3.14f}};
  // Tilted about x, so that R * Rz and Rz * R differ.
  Mat33 start;
  start.setFromAngles({0.5f, 0, 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + std::to_string(c.right));
    ship->transform.rotation = start;
    hold(QeButtonTurnLeft, c.left);
    hold(QeButtonTurnRight, c.right);
    // A quarter-second step turns by about 0.785 radians, so multiplying on the wrong side would
    // miss by far more than the tolerance.
    runFrames(1, 0.25);
    Mat33 expected = start * turnedBy(c.angle * 0.25f);
    for (int i = 0; i < 9; ++i)
      EXPECT_NEAR(ship->transform.rotation.m[i], expected.m[i], 1e-6) << i;
    // The cases share one ship and one set of buttons, so nothing may stay held for the next case.
    hold(QeButtonTurnLeft, false);
    hold(QeButtonTurnRight, false);
  }
}

TEST_F(Ships, ThrustPushesAlongTheNoseAndTheCapComparesTheSquaredSpeed) {
  // Thrust adds 80 units per second each second, so 20 in a quarter-second frame. Against the
  // motion, -100 + 8 * 20 ends at 60. At (120, 160) the squared speed is exactly 200 * 200, which
  // is not over the cap. (300, 20) is over it and shrinks to about (199.6, 13.3), keeping its
  // direction.
  const struct {
    const char* what;
    float heading;
    Float3 start;
    bool thrust;
    int frames;
    Float3 end;
    float tolerance;  // 0: exact
  } cases[] = {
      {"from rest", 0, {0, 0, 0}, true, 1, {0, 20, 0}, 0},
      {"along a turned nose", 0.5f, {0, 0, 0}, true, 1, turnedBy(0.5f) * Float3(0, 20, 0), 0},
      {"no thrust: no drag and no cap", 0, {300, 0, 0}, false, 3, {300, 0, 0}, 0},
      {"against the motion: slows, then turns about", 0, {0, -100, 0}, true, 8, {0, 60, 0}, 0},
      {"exactly the cap is left alone", 0, {120, 140, 0}, true, 1, {120, 160, 0}, 0},
      {"over the cap: back to 200 the same way",
       0,
       {300, 0, 0},
       true,
       1,
       Float3(300, 20, 0) * (200 / std::sqrt(300.0f * 300 + 20 * 20)),
       1e-4f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ship->transform.rotation = turnedBy(c.heading);
    ship->velocity = c.start;
    hold(QeButtonThrust, c.thrust);
    runFrames(c.frames, 0.25);
    hold(QeButtonThrust, false);
    // A tolerance of 0 makes this an exact comparison.
    EXPECT_NEAR(ship->velocity.x, c.end.x, c.tolerance);
    EXPECT_NEAR(ship->velocity.y, c.end.y, c.tolerance);
    EXPECT_EQ(ship->velocity.z, 0.0f);
  }
}

// At 80 per second each second, 200 is reached after 2.5 s. The 144 frames up to the first check
// give about 192, and the 156 up to the second would give 208 without the cap.
TEST_F(Ships, HeldThrustReachesTheCapAfterAboutTwoAndAHalfSecondsAndStaysThere) {
  hold(QeButtonThrust);
  runFrames(1);
  EXPECT_EQ(ship->position().y, 330.0f) << "the thrust moves the ship from the next frame on";
  runFrames(143);  // 2.4 s
  float speed = std::sqrt(ship->velocity.lengthSquared());
  EXPECT_GT(speed, 190.0f);
  EXPECT_LT(speed, 195.0f);
  runFrames(12);  // 2.6 s
  EXPECT_NEAR(std::sqrt(ship->velocity.lengthSquared()), 200.0f, 1e-3);
  runFrames(60);
  EXPECT_NEAR(ship->velocity.y, 200.0f, 1e-3);
  EXPECT_EQ(ship->velocity.x, 0.0f);
}

// Each step acts on the fire button ('d' down, 'u' up) and then runs one frame.
TEST_F(Ships, FiresOncePerPressWithTheFireSoundEachTime) {
  // The button's counter rises on both press and release, so an odd value means down. A frame sees
  // only the value it finds: "du" leaves it even and fires nothing, while "dud" leaves it odd and
  // changed, which is one press.
  const struct {
    const char* actions;
    size_t shots;
  } steps[] = {
      {"d", 1},   {"", 1},   {"", 1},   // held: one shot
      {"u", 1},   {"d", 2},             // a new press: one more
      {"u", 2},   {"du", 2},            // a tap between two frames is never seen
      {"dud", 3}, {"", 3},   {"u", 3},  // two presses between two frames count once
  };
  int frame = 0;
  for (const auto& s : steps) {
    for (const char* a = s.actions; *a; ++a) hold(QeButtonFire, *a == 'd');
    runFrames(1);
    SCOPED_TRACE("frame " + std::to_string(++frame));
    EXPECT_EQ(shots().size(), s.shots);
    // Nothing but fire sounds may have been played, one for each shot so far. The ten short frames
    // end well before any shot expires, so the shots add up.
    EXPECT_EQ(sounds(), std::vector<std::string>(s.shots, "fire"));
  }
}

TEST_F(Ships, TheFireSoundPlaysEvenWhenTheShotCannotBeMade) {
  long live = engine::memory::liveAllocations();
  hold(QeButtonFire);
  // Makes the very next allocation fail, so it is armed only after the count is taken and right
  // before the frame that fires.
  engine::memory::failAllocation(1);
  runFrames(1);
  EXPECT_TRUE(shots().empty());
  EXPECT_EQ(sounds(), std::vector<std::string>{"fire"});
  // The failed shot must leave nothing allocated behind.
  EXPECT_EQ(engine::memory::liveAllocations(), live);
}

TEST_F(Ships, EachPressedButtonRemembersItsOwnPresses) {
  // Give start a counter ahead of fire's, then press both: a shared memory of the last press
  // would take the fire press for an old one.
  while (qeInpButton(QeButtonStart) <= qeInpButton(QeButtonFire) + 2) {
    // Each round adds two to start's counter and leaves the button up, so the press after the loop
    // is a new one.
    hold(QeButtonStart);
    hold(QeButtonStart, false);
  }
  hold(QeButtonStart);
  hold(QeButtonFire);
  EXPECT_TRUE(buttonPressed(ButtonId::Start));
  EXPECT_TRUE(buttonPressed(ButtonId::Fire));
  EXPECT_FALSE(buttonPressed(ButtonId::Reset));
  // Asking uses a press up. Both buttons are still down, but their counters have not moved since
  // the last question. buttonHeld() below can be asked again and again.
  EXPECT_FALSE(buttonPressed(ButtonId::Start));
  EXPECT_FALSE(buttonPressed(ButtonId::Fire));
  EXPECT_TRUE(buttonHeld(ButtonId::Fire));
  hold(QeButtonFire, false);
  EXPECT_FALSE(buttonHeld(ButtonId::Fire));
}

// The shot's velocity depends on the heading alone: the ship's own velocity shifts where the shot
// starts but is not added to its 250.
TEST_F(Ships, AShotLeavesAheadOfTheNoseAtItsOwnSpeed) {
  const struct {
    float heading;
    Float3 shipVelocity;
  } cases[] = {{0, {0, 0, 0}}, {0.5f, {100, -40, 0}}, {-2.0f, {-150, 60, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    ship->position() = {400, 330, 0};
    ship->transform.rotation = turnedBy(c.heading);
    ship->velocity = c.shipVelocity;
    hold(QeButtonFire);
    runFrames(1, 0.25);
    hold(QeButtonFire, false);
    ASSERT_FALSE(shots().empty());
    // Shots from earlier cases are still flying, as they live 1.5 s and a case lasts a quarter of
    // one. This relies on the newest object standing first in the list.
    const Projectile& shot = *shots().front();
    // From where the ship has just moved to.
    Float3 from = Float3(400, 330, 0) + c.shipVelocity * 0.25f;
    Float3 nose = turnedBy(c.heading) * Float3(0, 1, 0);
    // 28.025 is the ship's radius of about 20.025 plus twice the shot's 4, which leaves a gap of 4
    // between the two circles, so a new shot does not touch its ship.
    EXPECT_NEAR(shot.position().x, from.x + nose.x * 28.025f, 1e-3);
    EXPECT_NEAR(shot.position().y, from.y + nose.y * 28.025f, 1e-3);
    EXPECT_EQ(shot.position().z, 0.0f);
    EXPECT_NEAR(shot.velocity.x, nose.x * 250, 1e-3);
    EXPECT_NEAR(shot.velocity.y, nose.y * 250, 1e-3);
    EXPECT_EQ(shot.prevPosition.x, shot.position().x);
    EXPECT_EQ(shot.prevPosition.y, shot.position().y);
    EXPECT_EQ(shot.radius, 4.0f);
    EXPECT_EQ(shot.lifetime, 1.5f);
    // Wrapping starts switched off and is turned on later, once a step finds the shot wholly
    // inside.
    EXPECT_FALSE(shot.wrapX);
    EXPECT_FALSE(shot.wrapY);
  }
}

// Steps of 0.25 are exact in binary, so 1.5 s runs down to exactly 0 after six of them. The frame
// that fires does not count.
TEST_F(Ships, AShotDiesInTheFrameItsLifetimeReachesZero) {
  hold(QeButtonFire);
  runFrames(1, 0.25);  // fired, not moved yet
  hold(QeButtonFire, false);
  ASSERT_EQ(shots().size(), 1u);
  Projectile* shot = shots().front();
  // Copied while the shot is alive, because the object may be freed after its death.
  std::string name = shot->name;
  float flown = 0;
  for (int frame = 1; frame <= 5; ++frame) {
    runFrames(1, 0.25);
    // Added up step by step because the shot wraps on the way: from y 358 it would reach about
    // 670, beyond the bottom edge at 595. The sum holds only if a wrap shifts prevPosition along
    // with the position.
    flown += std::sqrt((shot->position() - shot->prevPosition).lengthSquared());
  }
  ASSERT_EQ(shots().size(), 1u);
  EXPECT_EQ(shot->lifetime, 0.25f);
  EXPECT_NEAR(flown, 312.5f, 1e-3);
  runFrames(1, 0.25);  // 1.5 s: exactly 0 left
  EXPECT_TRUE(shots().empty());
  EXPECT_EQ(RecordingState::log.back(), "killed " + name);
}

// A shot facing +x, placed by hand; two motion steps of a quarter second (62.5 units each).
TEST_F(Ships, AShotWrapsOnlyOnceItWasWhollyInsideAtAStep) {
  // With radius 4 and the right edge at 795, a shot is wholly inside up to x 791. From 728.5 the
  // first step lands exactly there and the second reaches 853.5, less the playfield's width of
  // 790, which is 63.5. From 729 it stops at 791.5, never gets to wrap, and goes on to 854.
  const struct {
    float startX;
    bool wrapsAfterFirstStep;
    float afterSecondStep;
  } cases[] = {
      {728.5f, true, 63.5f},  // 791 after one step: just wholly inside
      {729, false, 854},      // 791.5: sticking out, so it flies off for good
      {780, false, 905},
  };
  ship->transform.rotation = turnedBy(-1.5707964f);
  // update() is called directly here, without the frame step that would set the delta.
  gameContext.frameDelta = 0.25f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startX);
    Projectile* shot = createObject<Projectile>(ship);
    shot->position() = {c.startX, 330, 0};
    shot->velocity = {250, 0, 0};
    bench->update();
    EXPECT_EQ(shot->wrapX, c.wrapsAfterFirstStep);
    bench->update();
    EXPECT_EQ(shot->position().x, c.afterSecondStep);
    shot->kill();
  }
}

TEST_F(Ships, AShotWithoutAShooterIsKilledAtOnceAndNeverMoves) {
  Projectile* shot = createObject<Projectile>(nullptr);
  // Creation itself succeeds: the dead object is still returned and linked, and is freed only by
  // the next walk.
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(shot->dead);
  EXPECT_EQ(RecordingState::log,
            (std::vector<std::string>{"created ship2", "created proj3", "killed proj3"}));
  EXPECT_EQ(shot->position().lengthSquared(), 0.0f);
  EXPECT_EQ(shot->velocity.lengthSquared(), 0.0f);
  long live = engine::memory::liveAllocations();
  runFrames(1);
  EXPECT_EQ(engine::memory::liveAllocations(), live - 1) << "reaped at the next walk";
}

TEST_F(Ships, TheShipIsDrawnFromItsMeshWithGhostsShiftedBeforeTheTransform) {
  // Within its radius of about 20 of an edge, the ship gets a ghost a whole playfield away, 790
  // across or 530 down. In a corner both edges count, and so does the diagonal, which makes three
  // ghosts.
  const struct {
    const char* what;
    float x, y, heading;
    std::vector<std::pair<float, float>> shifts;
  } cases[] = {
      {"inside", 400, 330, 1.0f, {}},
      {"over the left edge", 10, 330, 1.0f, {{790, 0}}},
      {"in a corner, turned", 10, 70, 1.0f, {{790, 0}, {0, 530}, {790, 530}}},
  };
  // The calls for one drawn ship; the expected list is built by repeating them.
  const std::vector<std::string> copy = {"glPushMatrix", "glMultMatrixf", "glBegin", "glVertex3fv",
                                         "glVertex3fv",  "glVertex3fv",   "glEnd",   "glPopMatrix"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ship->position() = {c.x, c.y, 0};
    ship->transform.rotation = turnedBy(c.heading);
    glrec::clear();
    ship->draw();

    std::vector<std::string> expected = copy;
    expected.insert(expected.begin() + 2, "glColor3ub");  // once, before the first copy
    for (size_t i = 0; i < c.shifts.size(); ++i) {
      expected.insert(expected.end(), copy.begin(), copy.end());
      // Seven back from the end of the eight names just added is the place between glPushMatrix
      // and glMultMatrixf. Translating after the transform would shift the ghost along the turned
      // ship's axes.
      expected.insert(expected.end() - 7, "glTranslatef");  // before the transform
    }
    EXPECT_EQ(glrec::names(), expected);
    EXPECT_EQ(glrec::named("glColor3ub")[0].args, (std::vector<double>{255, 255, 255}));

    auto translates = glrec::named("glTranslatef");
    auto faces = glrec::named("glBegin");
    ASSERT_EQ(translates.size(), c.shifts.size());
    ASSERT_EQ(faces.size(), c.shifts.size() + 1);
    for (size_t i = 0; i < faces.size(); ++i) {
      // Copy 0 is the ship itself, so ghost i uses shift i - 1.
      float dx = i ? c.shifts[i - 1].first : 0, dy = i ? c.shifts[i - 1].second : 0;
      if (i) {
        EXPECT_EQ(translates[i - 1].args, (std::vector<double>{dx, dy, 0}));
      }
      // Along the playfield's axes even though the ship is turned.
      EXPECT_NEAR(faces[i].at[0], c.x + dx, 1e-3) << i;
      EXPECT_NEAR(faces[i].at[1], c.y + dy, 1e-3) << i;
    }
    // The triangle 2, 0, 5 of the mesh.
    auto corners = glrec::named("glVertex3fv");
    EXPECT_EQ(corners[0].args, (std::vector<double>{-10, -10, 1}));
    EXPECT_EQ(corners[1].args, (std::vector<double>{0, 20, 1}));
    EXPECT_EQ(corners[2].args, (std::vector<double>{10, -10, 1}));
  }
}

TEST_F(Ships, AShotIsAFourByFourWireSphere) {
  Projectile* shot = createObject<Projectile>(ship);
  glrec::clear();
  shot->draw();
  auto spheres = glrec::named("glutWireSphere");
  ASSERT_EQ(spheres.size(), 1u);
  // The radius, then the slices and the stacks.
  EXPECT_EQ(spheres[0].args, (std::vector<double>{4, 4, 4}));
  EXPECT_NEAR(spheres[0].at[1], shot->position().y, 1e-3);
}

TEST_F(Ships, OnlyARockHurtsTheShipOrAShot) {
  enum Kind { ShipKind, ShotKind, RockKind };
  const struct {
    Kind victim, other;
    bool dies;
    const char* sound;
  } cases[] = {
      {ShipKind, RockKind, true, "die"},    {ShipKind, ShotKind, false, nullptr},
      {ShotKind, RockKind, true, nullptr},  {ShotKind, ShipKind, false, nullptr},
      {ShotKind, ShotKind, false, nullptr},
  };
  // Shots are fired from the fixture's ship, since one without a shooter would be dead before the
  // collision.
  auto make = [&](Kind kind) -> GameObject* {
    switch (kind) {
      case ShipKind:
        return createObject<Ship>();
      case ShotKind:
        return createObject<Projectile>(ship);
      default:
        return createObject<Asteroid>(nullptr, 0.0f);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.victim) + " touched by " + std::to_string(c.other));
    GameObject* victim = make(c.victim);
    GameObject* other = make(c.other);
    // Cleared after both objects exist, so only collide() can add a sound.
    fakeplatform::state().soundsPlayed.clear();
    victim->collide(other);
    EXPECT_EQ(victim->dead, c.dies);
    // collide() is called on the victim alone and must leave the other object's fate to that
    // object's own call.
    EXPECT_FALSE(other->dead);
    EXPECT_EQ(sounds(), c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
    if (c.dies) {
      EXPECT_EQ(RecordingState::log.back(), std::string("killed ") + victim->name);
    }
  }
}

}  // namespace
