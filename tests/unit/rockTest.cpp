// Rocks: where a new rock starts and where it heads, how a hit splits it, and how it is
// drawn. The generator is seeded here and the expected draws worked out from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/GameContext.h"
#include "objects/Asteroid.h"
#include "objects/Projectile.h"
#include "objects/Ship.h"
#include "support/GameFixture.h"
#include "support/RecordingState.h"

namespace {

// One draw as the game makes it.
float draw() { return static_cast<float>(std::rand() % 100) / 100.0f; }

// A seed whose first draw is the given hundredth.
unsigned seedGivingFirst(int hundredths) {
  // The generator cannot be run backwards from a value to its seed, so seeds are tried in turn. A
  // value outside 0 to 99 would never match and the loop would not end. The search leaves the
  // generator one draw on, so a caller has to seed it again with the result.
  for (unsigned seed = 1;; ++seed) {
    std::srand(seed);
    if (std::rand() % 100 == hundredths) return seed;
  }
}

// Runs each test in a started game whose current state is a recording one, so that the objects a
// hit creates and kills can be read back in order.
class Rocks : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    startGame();
    bench = new RecordingState(RecordingState::Sounds);
    switchState(bench, false);
    // Starting the game and switching state may leave sounds and events behind; both records are
    // emptied last so that a test begins with none.
    fakeplatform::state().soundsPlayed.clear();
    RecordingState::forget();
  }

  // What happened since the last forget, in order: events and the sounds played between them.
  static std::vector<std::string> log() {
    // Brings the sounds played since the last event into the log before it is copied.
    RecordingState::logSounds();
    return RecordingState::log;
  }

  // Puts a rock of a chosen size at a chosen place. The constructor has already drawn a ring
  // position and a heading, so a test that counts draws must seed the generator after this call.
  // The velocity stays as constructed, with a bonus of 10.
  static Asteroid* rock(uint8_t size, Float3 at) {
    Asteroid* r = createObject<Asteroid>(nullptr, 10.0f);
    r->size = size;
    // The radius does not follow from setting the size, so the two are set together.
    r->radius = Asteroid::radiusOfSize(size);
    r->position() = at;
    // Moved along with the position, or the rock would seem to have come from its place on the
    // ring in one step.
    r->prevPosition = at;
    return r;
  }

  RecordingState* bench = nullptr;
};

TEST_F(Rocks, NewRocksStartOnTheRingAndHeadForTheirAimPoint) {
  // The bonuses go up and down so that one carried over from the rock before would show as a wrong
  // speed.
  const float bonuses[] = {0, 10, 0, 20, 10};
  for (unsigned seed : {1u, 77u, 2024u}) {
    std::srand(seed);
    std::vector<float> u;
    // Five rocks take 15 draws; the sixteenth is kept to show that the rocks used neither more nor
    // fewer.
    for (size_t i = 0; i < 3 * std::size(bonuses) + 1; ++i) u.push_back(draw());
    std::srand(seed);
    // One rock after the other, as a wave makes them: each takes three draws of its own.
    std::vector<Asteroid*> rocks;
    for (float bonus : bonuses) rocks.push_back(createObject<Asteroid>(nullptr, bonus));
    EXPECT_EQ(draw(), u.back()) << "three draws per rock";
    for (size_t i = 0; i < rocks.size(); ++i) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", rock " + std::to_string(i));
      const Asteroid& r = *rocks[i];
      // The ring has its centre at (400, 330) and a radius of 515. A first draw of 0.25 is a
      // quarter turn and gives (400, 845). The next two draws pick an aim point around the same
      // centre, with x from 202.5 to about 593.6 and y from 197.5 to about 459.9.
      float angle = u[3 * i] * 6.28319f;
      float x = 400 + 515 * std::cos(angle), y = 330 + 515 * std::sin(angle);
      float aimX = (u[3 * i + 1] - 0.5f) * 395 + 400, aimY = (u[3 * i + 2] - 0.5f) * 265 + 330;
      float heading = std::atan2(aimY - y, aimX - x);
      float speed = 37.5f + bonuses[i];
      EXPECT_EQ(r.size, 3);
      EXPECT_EQ(r.radius, 35.0f);
      EXPECT_NEAR(r.position().x, x, 1e-3);
      EXPECT_NEAR(r.position().y, y, 1e-3);
      EXPECT_EQ(r.position().z, 0.0f);
      EXPECT_NEAR(r.velocity.x, std::cos(heading) * speed, 1e-4);
      EXPECT_NEAR(r.velocity.y, std::sin(heading) * speed, 1e-4);
      EXPECT_EQ(r.velocity.z, 0.0f);
      // Wrapping starts off because the ring lies outside the playfield: a rock that wrapped there
      // would jump to the other side instead of flying in.
      EXPECT_FALSE(r.wrapX);
      EXPECT_FALSE(r.wrapY);
      EXPECT_EQ(r.prevPosition.x, r.position().x);
      EXPECT_EQ(r.prevPosition.y, r.position().y);
    }
  }
}

TEST_F(Rocks, TheFirstDrawPicksThePlaceOnTheRing) {
  const struct {
    int hundredths;
    float x, y;
  } cases[] = {{0, 915, 330}, {25, 400, 845}, {50, -115, 330}, {75, 400, -185}};
  for (const auto& c : cases) {
    std::srand(seedGivingFirst(c.hundredths));
    Asteroid* r = createObject<Asteroid>(nullptr, 0.0f);
    // The tolerance is wider than in the test above because 6.28319 is slightly more than a full
    // turn: at three quarters of it, x is already about 0.002 off 400.
    EXPECT_NEAR(r->position().x, c.x, 0.01) << c.hundredths;
    EXPECT_NEAR(r->position().y, c.y, 0.01) << c.hundredths;
  }
}

TEST_F(Rocks, AHitSplitsIntoThreeAtTheCentreThenExplodesThenDies) {
  // Each size down takes 10 off the radius, and the speed is 112.5 divided by the size, so 56.25
  // for size 2. The smallest rock leaves no pieces, and the zeros in its row are never compared.
  const struct {
    uint8_t size;
    size_t children;
    uint8_t childSize;
    float childRadius, childSpeed;
  } cases[] = {
      {3, 3, 2, 25, 56.25f},
      {2, 3, 1, 15, 112.5f},
      {1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    // Made with a speed bonus, which the pieces do not inherit.
    Asteroid* parent = rock(c.size, {300, 200, 0});
    Projectile* shot = createObject<Projectile>(parent);
    const unsigned seed = 5u + c.size;
    std::srand(seed);
    // Three pieces take at most three draws, and the fourth value shows where the generator must
    // stand afterwards. The shot is made before this, so nothing its construction draws or logs is
    // counted.
    float u[4] = {draw(), draw(), draw(), draw()};
    std::srand(seed);
    RecordingState::forget();
    // Objects are named by a running number, so the names of the pieces can be told in advance:
    // from a serial of 12 they would be asteroid13 to asteroid15.
    int serial = gameContext.serial;
    parent->collide(shot);

    std::vector<std::string> expected;
    for (size_t i = 1; i <= c.children; ++i) {
      expected.push_back("created asteroid" + std::to_string(serial + static_cast<int>(i)));
    }
    expected.push_back("sound explode");
    expected.push_back(std::string("killed ") + parent->name);
    EXPECT_EQ(log(), expected);
    // A killed rock is only marked dead at this point; the object must outlive the call, as its
    // name and flag are still read here.
    EXPECT_TRUE(parent->dead);
    EXPECT_FALSE(shot->dead) << "the pass kills the shot, not the rock";
    EXPECT_EQ(draw(), u[c.children]) << "one draw per piece";

    ASSERT_EQ(RecordingState::created.size(), c.children);
    for (size_t i = 0; i < c.children; ++i) {
      const auto& piece = *static_cast<Asteroid*>(RecordingState::created[i]);
      float angle = u[i] * 6.28319f;
      EXPECT_EQ(piece.typeId(), ObjectTypeAsteroid);
      EXPECT_EQ(piece.size, c.childSize);
      EXPECT_EQ(piece.radius, c.childRadius);
      EXPECT_EQ(piece.position().x, 300.0f);
      EXPECT_EQ(piece.position().y, 200.0f);
      EXPECT_EQ(piece.prevPosition.x, 300.0f);
      EXPECT_EQ(piece.prevPosition.y, 200.0f);
      EXPECT_NEAR(piece.velocity.x, std::cos(angle) * c.childSpeed, 1e-4);
      EXPECT_NEAR(piece.velocity.y, std::sin(angle) * c.childSpeed, 1e-4);
      EXPECT_EQ(piece.velocity.z, 0.0f);
      // Pieces wrap from the start, unlike a new rock, even when the parent was not wrapping yet.
      EXPECT_TRUE(piece.wrapX);
      EXPECT_TRUE(piece.wrapY);
      EXPECT_FALSE(piece.dead);
    }
  }
}

TEST_F(Rocks, AFailedPieceIsSkippedAndTheOthersAreStillMade) {
  Asteroid* parent = rock(3, {300, 200, 0});
  Projectile* shot = createObject<Projectile>(parent);
  RecordingState::forget();
  // Set only once the rock and the shot exist, so that the failure falls on a piece.
  engine::memory::failAllocation(2);
  parent->collide(shot);
  EXPECT_EQ(RecordingState::created.size(), 2u);
  EXPECT_EQ(log().back(), std::string("killed ") + parent->name);
}

TEST_F(Rocks, ShipsAndOtherRocksLeaveARockAlone) {
  Asteroid* r = rock(3, {300, 200, 0});
  Ship* ship = createObject<Ship>();
  Asteroid* other = rock(2, {300, 200, 0});
  // Counted after all three objects are made, so that any allocation during the touches shows as a
  // difference.
  long live = engine::memory::liveAllocations();
  std::srand(9);
  // The next value is looked at and the generator seeded back, so getting the same value at the
  // end proves that no touch made a draw.
  int next = std::rand();
  std::srand(9);
  RecordingState::forget();
  for (GameObject* toucher : {static_cast<GameObject*>(ship), static_cast<GameObject*>(other)}) {
    SCOPED_TRACE(toucher->name);
    Float3 velocity = r->velocity;
    r->collide(toucher);
    EXPECT_FALSE(r->dead);
    EXPECT_EQ(r->size, 3);
    EXPECT_EQ(r->position().x, 300.0f);
    EXPECT_EQ(r->velocity.x, velocity.x);
    EXPECT_EQ(r->velocity.y, velocity.y);
  }
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(engine::memory::liveAllocations(), live);
  EXPECT_EQ(std::rand(), next);
}

TEST_F(Rocks, PiecesOfARockStillFlyingInWrapIntoThePlayfieldAtOnce) {
  const struct {
    Float3 at;
    float shiftX, shiftY;
  } cases[] = {
      {{-20, 330, 0}, 790, 0},  {{830, 330, 0}, -790, 0}, {{400, 30, 0}, 0, 530},
      {{400, 640, 0}, 0, -530}, {{-20, 30, 0}, 790, 530}, {{830, 640, 0}, -790, -530},
  };
  // One short step moves a piece by less than a unit (56.25 / 60 is about 0.94), so it is still
  // outside when wrapping is decided. From x = -20 it ends near 770.
  gameContext.frameDelta = 1.0f / 60.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
    Asteroid* parent = rock(3, c.at);
    parent->wrapX = parent->wrapY = false;  // still flying in
    RecordingState::forget();
    parent->collide(createObject<Projectile>(parent));
    std::vector<GameObject*> pieces(RecordingState::created.begin() + 1,
                                    RecordingState::created.end());  // after the shot
    ASSERT_EQ(pieces.size(), 3u);
    bench->update();
    for (GameObject* piece : pieces) {
      float dt = gameContext.frameDelta;
      EXPECT_NEAR(piece->position().x, c.at.x + piece->velocity.x * dt + c.shiftX, 1e-3);
      EXPECT_NEAR(piece->position().y, c.at.y + piece->velocity.y * dt + c.shiftY, 1e-3);
      // Removed so that the pieces of one case do not fly on into the next.
      piece->kill();
    }
  }
}

// The radius is 25, so at x = 40 the left side is at 15, just on the edge, and no ghost is due. At
// x = 20 it reaches -5, and a copy appears 790 further right. Crossing two edges takes four
// copies: the rock, one for each axis and one for both. A rock that does not wrap yet has no
// ghosts, even outside.
TEST_F(Rocks, DrawsAWireSphereOfEightByEightWithItsGhosts) {
  const struct {
    const char* what;
    float x, y;
    bool wraps;
    std::vector<std::pair<float, float>> copies;
  } cases[] = {
      {"inside", 400, 330, true, {{400, 330}}},
      {"over the left edge", 20, 330, true, {{20, 330}, {810, 330}}},
      {"left side on the edge", 40, 330, true, {{40, 330}}},
      {"in a corner", 20, 580, true, {{20, 580}, {810, 580}, {20, 50}, {810, 50}}},
      {"flying in", -20, 30, false, {{-20, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Asteroid* r = rock(2, {c.x, c.y, 0});
    r->wrapX = r->wrapY = c.wraps;
    glrec::clear();
    r->draw();
    auto spheres = glrec::named("glutWireSphere");
    ASSERT_EQ(spheres.size(), c.copies.size());
    for (size_t i = 0; i < spheres.size(); ++i) {
      EXPECT_EQ(spheres[i].args, (std::vector<double>{25, 8, 8}));
      EXPECT_NEAR(spheres[i].at[0], c.copies[i].first, 1e-3) << i;
      EXPECT_NEAR(spheres[i].at[1], c.copies[i].second, 1e-3) << i;
    }
    auto names = glrec::names();
    // The colour is GL state that lasts until changed, so setting it once before the first sphere
    // covers the ghosts too.
    ASSERT_EQ(glrec::count("glColor3ub"), 1u);
    EXPECT_EQ(glrec::named("glColor3ub")[0].args, (std::vector<double>{255, 255, 255}));
    auto firstSphere = std::find(names.begin(), names.end(), "glutWireSphere");
    EXPECT_LT(std::find(names.begin(), names.end(), "glColor3ub"), firstSphere);
    // One push and one pop enclose everything drawn, so the caller gets its matrix back however
    // many copies there were.
    EXPECT_EQ(names.front(), "glPushMatrix");
    EXPECT_EQ(names.back(), "glPopMatrix");
    EXPECT_EQ(glrec::count("glPushMatrix"), 1u);
    EXPECT_EQ(glrec::count("glPopMatrix"), 1u);
    r->kill();
  }
}

}  // namespace
