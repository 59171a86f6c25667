// The collision pass: which pairs are tested and in what order, the wrap offset across the
// seams, the swept-box pre-test, the two queries as the pass poses them, and what the walk
// does with objects killed or registered while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/collisionPass.h"
#include "game/GameContext.h"
#include "objects/Asteroid.h"
#include "objects/GameObject.h"
#include "objects/Projectile.h"
#include "objects/Ship.h"
#include "support/GameFixture.h"
#include "support/RecordingState.h"

namespace {

using Journal = std::vector<std::string>;

// Stands in for the HUD, which only a play state may make: the pass knows it by its id alone.
class HudLike : public PlainObject {
 public:
  int typeId() const override { return ObjectTypeHud; }
};

// Something to fire shots from; it never joins the list.
struct Muzzle : GameObject {};

enum class Kind { Plain, Hud, Ship, Rock, Shot };

// Puts an object where it was before this frame's motion step and where it is now.
void place(GameObject* object, Float3 before, Float3 now) {
  object->prevPosition = before;
  object->transform.position = now;
}

Asteroid* addRock(Float3 at, uint8_t size = AsteroidSmall) {
  Asteroid* rock = createObject<Asteroid>(nullptr, 0.0f);
  rock->size = size;
  rock->radius = Asteroid::radiusOfSize(size);
  rock->velocity = Float3();
  rock->wrapX = rock->wrapY = true;
  place(rock, at, at);
  return rock;
}

Projectile* addShot(Float3 at) {
  Muzzle muzzle;
  Projectile* shot = createObject<Projectile>(&muzzle);
  shot->velocity = Float3();
  shot->wrapX = shot->wrapY = true;
  place(shot, at, at);
  return shot;
}

// The ship unturned, nose along +y: its one face is the triangle (-10, -10), (0, 20),
// (10, -10) lifted to z = 1.
Ship* addShip(Float3 at, float turn = 0.0f) {
  Ship* ship = createObject<Ship>();
  ship->transform.rotation.setFromAngles(Float3(0.0f, 0.0f, turn));
  place(ship, at, at);
  return ship;
}

GameObject* add(Kind kind, Float3 at) {
  GameObject* object = nullptr;
  switch (kind) {
    case Kind::Plain:
      object = createObject<PlainObject>();
      break;
    case Kind::Hud:
      object = createObject<HudLike>();
      break;
    case Kind::Ship:
      return addShip(at);
    case Kind::Rock:
      return addRock(at);
    case Kind::Shot:
      return addShot(at);
  }
  object->radius = 15.0f;
  place(object, at, at);
  return object;
}

class Collision : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    RecordingState::forget();
    // Events and sounds in the order they happened: the sounds played before each event
    // come just ahead of it.
    switchState(new RecordingState(RecordingState::Sounds), false);
  }
  // Forgets what setting the scene up reported.
  static void settle() { RecordingState::forget(); }
  // What happened since the last settle.
  static Journal happened() {
    RecordingState::logSounds();
    return RecordingState::log;
  }
};

template <class Case>
class CollisionTable : public Collision, public testing::WithParamInterface<Case> {};

template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// --- Wrap offset ------------------------------------------------------------------------

struct WrapCase {
  const char* name;
  float dx, dy;  // rock minus shot, current positions
  bool rockWrapX, rockWrapY, shotWrapX, shotWrapY;
  Float3 offset;  // what the pass should add to the shot
};

using WrapOffset = CollisionTable<WrapCase>;

// The shot's path starts on the rock's centre only when seen through the expected offset;
// through any other one the whole path stays at least half a period away from the rock.
TEST_P(WrapOffset, ShotIsSeenFromTheRockThroughTheExpectedOffset) {
  const WrapCase& c = GetParam();
  const Float3 centre(400.0f, 330.0f, 0.0f);
  Asteroid* rock = addRock(centre);
  rock->wrapX = c.rockWrapX;
  rock->wrapY = c.rockWrapY;
  Projectile* shot = addShot(centre - Float3(c.dx, c.dy, 0.0f));
  shot->wrapX = c.shotWrapX;
  shot->wrapY = c.shotWrapY;
  shot->prevPosition = centre - c.offset;
  EXPECT_TRUE(collidePair(rock, shot));
  EXPECT_TRUE(rock->dead);
  EXPECT_TRUE(shot->dead);
}

INSTANTIATE_TEST_SUITE_P(
    Collision, WrapOffset,
    testing::Values(
        WrapCase{"HalfWidthShotLeft", 395, 0, true, true, true, true, {0, 0, 0}},
        WrapCase{"HalfWidthShotRight", -395, 0, true, true, true, true, {0, 0, 0}},
        WrapCase{"PastHalfWidthShotLeft", 395.5f, 0, true, true, true, true, {790, 0, 0}},
        WrapCase{"PastHalfWidthShotRight", -395.5f, 0, true, true, true, true, {-790, 0, 0}},
        WrapCase{"RockNotWrappingX", 395.5f, 0, false, true, true, true, {0, 0, 0}},
        WrapCase{"ShotNotWrappingX", -395.5f, 0, true, true, false, true, {0, 0, 0}},
        WrapCase{"HalfHeightShotAbove", 0, 265, true, true, true, true, {0, 0, 0}},
        WrapCase{"HalfHeightShotBelow", 0, -265, true, true, true, true, {0, 0, 0}},
        WrapCase{"PastHalfHeightShotAbove", 0, 265.5f, true, true, true, true, {0, 530, 0}},
        WrapCase{"PastHalfHeightShotBelow", 0, -265.5f, true, true, true, true, {0, -530, 0}},
        WrapCase{"RockNotWrappingY", 0, -265.5f, true, false, true, true, {0, 0, 0}},
        WrapCase{"ShotNotWrappingY", 0, 265.5f, true, true, true, false, {0, 0, 0}},
        WrapCase{"BothAxes", -395.5f, 265.5f, true, true, true, true, {-790, 530, 0}},
        // The flags count per axis: a rock not yet wrapping in x still wraps in y.
        WrapCase{"RockWrapsInYOnly", 395.5f, -265.5f, false, true, true, true, {0, -530, 0}}),
    caseName<WrapCase>);

// --- Across the seams -------------------------------------------------------------------

struct SeamCase {
  const char* name;
  bool shipAndRock;  // else a rock and a shot
  bool rockWraps;    // on the axis of the seam
  bool hit;
};

using Seam = CollisionTable<SeamCase>;

TEST_P(Seam, PairsMeetAcrossTheSeamOnlyWhenBothWrap) {
  const SeamCase& c = GetParam();
  GameObject* first;
  Asteroid* rock;
  if (c.shipAndRock) {
    // The ship near the bottom edge, its nose reaching down past it; the rock just inside the
    // top edge, on the nose once moved 530 down.
    first = addShip({400, 590, 0});
    rock = addRock({400, 82, 0});
    rock->wrapY = c.rockWraps;
  } else {
    // The rock just inside the left edge, drifting left; the shot just inside the right edge,
    // flying right. Moved 790 left, the shot runs from 1 to 5, relative to the rock from -23 to
    // -17: into its reach of 19.
    rock = addRock({22, 300, 0});
    rock->prevPosition = {24, 300, 0};
    rock->wrapX = c.rockWraps;
    first = addShot({795, 300, 0});
    first->prevPosition = {791, 300, 0};
  }
  settle();
  EXPECT_EQ(collidePair(first, rock), c.hit);
  EXPECT_EQ(first->dead, c.hit);
}

INSTANTIATE_TEST_SUITE_P(Collision, Seam,
                         testing::Values(SeamCase{"ShotMeetsRock", false, true, true},
                                         SeamCase{"ShotMissesRockFlyingIn", false, false, false},
                                         SeamCase{"RockMeetsShip", true, true, true},
                                         SeamCase{"RockFlyingInMissesShip", true, false, false}),
                         caseName<SeamCase>);

// --- Swept boxes ------------------------------------------------------------------------

struct BoxCase {
  const char* name;
  Float3 aBefore, aNow;  // radius 10
  Float3 bBefore, bNow;  // radius 15
  const Float3* offset;
  bool overlap;
};

const Float3 OneWidthLeft(-790, 0, 0);
const Float3 OneHeightUp(0, -530, 0);

using SweptBoxes = CollisionTable<BoxCase>;

TEST_P(SweptBoxes, OverlapOnBothAxesTouchingCounts) {
  const BoxCase& c = GetParam();
  GameObject* a = add(Kind::Plain, c.aNow);
  a->prevPosition = c.aBefore;
  a->radius = 10;
  GameObject* b = add(Kind::Plain, c.bNow);
  b->prevPosition = c.bBefore;
  b->radius = 15;
  EXPECT_EQ(sweptBoxesOverlap(a, b, c.offset), c.overlap);
}

// a's box is [90, 110] on both axes when it stands at (100, 100).
INSTANTIATE_TEST_SUITE_P(
    Collision, SweptBoxes,
    testing::Values(BoxCase{"TouchOnTheRight",
                            {100, 100, 0},
                            {100, 100, 0},
                            {125, 100, 0},
                            {125, 100, 0},
                            nullptr,
                            true},
                    BoxCase{"TouchOnTheLeft",
                            {100, 100, 0},
                            {100, 100, 0},
                            {75, 100, 0},
                            {75, 100, 0},
                            nullptr,
                            true},
                    BoxCase{"GapOnTheRight",
                            {100, 100, 0},
                            {100, 100, 0},
                            {125.5f, 100, 0},
                            {125.5f, 100, 0},
                            nullptr,
                            false},
                    BoxCase{"TouchBelow",
                            {100, 100, 0},
                            {100, 100, 0},
                            {100, 125, 0},
                            {100, 125, 0},
                            nullptr,
                            true},
                    BoxCase{"GapAbove",
                            {100, 100, 0},
                            {100, 100, 0},
                            {100, 74.5f, 0},
                            {100, 74.5f, 0},
                            nullptr,
                            false},
                    BoxCase{"OverlapInXOnly",
                            {100, 100, 0},
                            {100, 100, 0},
                            {105, 200, 0},
                            {105, 200, 0},
                            nullptr,
                            false},
                    // The boxes cover the whole frame's motion, whichever way it went.
                    BoxCase{"BCameFromTheTouch",
                            {100, 100, 0},
                            {100, 100, 0},
                            {125, 100, 0},
                            {300, 100, 0},
                            nullptr,
                            true},
                    BoxCase{"AMovedAwayFromTheTouch",
                            {100, 100, 0},
                            {40, 100, 0},
                            {125, 100, 0},
                            {125, 100, 0},
                            nullptr,
                            true},
                    BoxCase{"BothMovedApart",
                            {100, 100, 0},
                            {40, 100, 0},
                            {130, 100, 0},
                            {300, 100, 0},
                            nullptr,
                            false},
                    BoxCase{"DepthIgnored",
                            {100, 100, 0},
                            {100, 100, 0},
                            {100, 100, 500},
                            {100, 100, 500},
                            nullptr,
                            true},
                    BoxCase{"OffsetBringsBOverTheRightSeam",
                            {100, 100, 0},
                            {100, 100, 0},
                            {915, 100, 0},
                            {915, 100, 0},
                            &OneWidthLeft,
                            true},
                    BoxCase{"WithoutOffsetStaysAcrossIt",
                            {100, 100, 0},
                            {100, 100, 0},
                            {915, 100, 0},
                            {915, 100, 0},
                            nullptr,
                            false},
                    BoxCase{"OffsetBringsBOverTheBottomSeam",
                            {100, 100, 0},
                            {100, 100, 0},
                            {100, 655, 0},
                            {100, 655, 0},
                            &OneHeightUp,
                            true}),
    caseName<BoxCase>);

TEST_F(Collision, BoxesThatOnlyTouchStillGoToTheQuery) {
  // Rock radius 15 and shot radius 4, 19 apart along one axis: the boxes touch and the query
  // reports the graze as a hit.
  for (const Float3& apart : {Float3(19, 0, 0), Float3(0, 19, 0)}) {
    Asteroid* rock = addRock({100, 100, 0});
    Projectile* shot = addShot(rock->transform.position + apart);
    EXPECT_TRUE(sweptBoxesOverlap(rock, shot, nullptr));
    EXPECT_TRUE(collidePair(rock, shot));
  }
}

// --- Rock and shot: the path seen from the rock -------------------------------------------

struct PathCase {
  const char* name;
  Float3 rockBefore, rockNow;  // radius 15
  Float3 shotBefore, shotNow;  // radius 4: reach 19
  bool hit;
};

using RockAndShotPath = CollisionTable<PathCase>;

TEST_P(RockAndShotPath, HitWhenTheRelativePathComesWithinReach) {
  const PathCase& c = GetParam();
  Asteroid* rock = addRock(c.rockNow);
  rock->prevPosition = c.rockBefore;
  Projectile* shot = addShot(c.shotNow);
  shot->prevPosition = c.shotBefore;
  EXPECT_EQ(collidePair(rock, shot), c.hit);
  EXPECT_EQ(rock->dead, c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Collision, RockAndShotPath,
    testing::Values(
        // Both ends 50 from the rock: only the path between them meets it.
        PathCase{"FastShotTunnelsThrough",
                 {300, 300, 0},
                 {300, 300, 0},
                 {250, 300, 0},
                 {350, 300, 0},
                 true},
        PathCase{"PassesAtTheSumOfTheRadii",
                 {300, 300, 0},
                 {300, 300, 0},
                 {250, 319, 0},
                 {350, 319, 0},
                 true},
        // Inside the boxes but about 21.2 from the centre at the nearest.
        PathCase{
            "CutsPastTheCorner", {300, 300, 0}, {300, 300, 0}, {285, 345, 0}, {345, 285, 0}, false},
        // The shot crosses where the rock now is, but it keeps 50 ahead all frame.
        PathCase{"ChasesAtTheSameSpeed",
                 {200, 300, 0},
                 {300, 300, 0},
                 {250, 300, 0},
                 {350, 300, 0},
                 false},
        PathCase{"CrossHeadOn", {300, 300, 0}, {340, 300, 0}, {350, 300, 0}, {250, 300, 0}, true}),
    caseName<PathCase>);

// --- Ship and rock: the rock's sphere swept past the turned mesh ---------------------------

struct ShipCase {
  const char* name;
  float turn;
  Float3 shipBefore, shipNow;
  Float3 rockBefore, rockNow;  // radius 15
  bool hit;
};

constexpr float QuarterTurn = 1.5707964f;  // brings the nose (0, 20) to (-20, 0)
constexpr float HalfTurn = 3.1415927f;

using ShipAndRock = CollisionTable<ShipCase>;

TEST_P(ShipAndRock, HitWhenTheRockSweepsWithinItsRadiusOfTheFace) {
  const ShipCase& c = GetParam();
  Ship* ship = addShip(c.shipNow, c.turn);
  ship->prevPosition = c.shipBefore;
  Asteroid* rock = addRock(c.rockNow);
  rock->prevPosition = c.rockBefore;
  EXPECT_EQ(collidePair(ship, rock), c.hit);
  EXPECT_EQ(ship->dead, c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Collision, ShipAndRock,
    testing::Values(
        // 13 beyond the nose in the plane, about 13.04 from it through the face's lift.
        ShipCase{
            "RockOnTheNose", 0, {400, 330, 0}, {400, 330, 0}, {400, 363, 0}, {400, 363, 0}, true},
        // About 25.3 from the right-hand edge: within the two radii summed, not within the
        // rock's own.
        ShipCase{"RockRadiusAlone",
                 0,
                 {400, 330, 0},
                 {400, 330, 0},
                 {430, 340, 0},
                 {430, 340, 0},
                 false},
        ShipCase{"TurnedAway",
                 HalfTurn,
                 {400, 330, 0},
                 {400, 330, 0},
                 {400, 363, 0},
                 {400, 363, 0},
                 false},
        ShipCase{"QuarterTurnLeavesTheOldNoseSpot",
                 QuarterTurn,
                 {400, 330, 0},
                 {400, 330, 0},
                 {400, 363, 0},
                 {400, 363, 0},
                 false},
        ShipCase{"QuarterTurnNose",
                 QuarterTurn,
                 {400, 330, 0},
                 {400, 330, 0},
                 {367, 330, 0},
                 {367, 330, 0},
                 true},
        ShipCase{"FastRockTunnelsThrough",
                 0,
                 {400, 330, 0},
                 {400, 330, 0},
                 {300, 330, 0},
                 {500, 330, 0},
                 true},
        // The frame started with the rock on the nose; the ship has moved off since.
        ShipCase{"ShipMovedOffTheRock",
                 0,
                 {400, 330, 0},
                 {400, 300, 0},
                 {400, 363, 0},
                 {400, 363, 0},
                 true}),
    caseName<ShipCase>);

// --- Pair order and dispatch ------------------------------------------------------------

struct DispatchCase {
  const char* name;
  Kind lower, higher;  // made in this order: names 1 and 2
  bool higherFirst;    // the order handed to collidePair
  Journal journal;
  bool higherDies;
};

const Journal RockSplitsThenShotDies = {"created asteroid3", "created asteroid4",
                                        "created asteroid5", "sound explode",
                                        "killed asteroid1",  "killed proj2"};
const Journal ShipDies = {"sound die", "killed ship1"};

using Dispatch = CollisionTable<DispatchCase>;

TEST_P(Dispatch, LowerTypeIdReactsFirstWhicheverOrderGiven) {
  const DispatchCase& c = GetParam();
  // A medium rock on the ship's nose, a shot inside the rock.
  auto make = [](Kind kind) -> GameObject* {
    switch (kind) {
      case Kind::Ship:
        return addShip({400, 330, 0});
      case Kind::Rock: {
        Asteroid* rock = addRock({400, 363, 0}, 2);
        rock->prevPosition = {395, 365, 0};
        rock->velocity = {300, -120, 0};
        return rock;
      }
      default:
        return addShot({400, 370, 0});
    }
  };
  GameObject* lower = make(c.lower);
  GameObject* higher = make(c.higher);
  const Float3 where = higher->transform.position;
  const Float3 velocity = higher->velocity;
  settle();
  EXPECT_TRUE(c.higherFirst ? collidePair(higher, lower) : collidePair(lower, higher));
  EXPECT_EQ(happened(), c.journal);
  EXPECT_EQ(higher->dead, c.higherDies);
  EXPECT_EQ(higher->transform.position.x, where.x);
  EXPECT_EQ(higher->transform.position.y, where.y);
  EXPECT_EQ(higher->velocity.x, velocity.x);
  EXPECT_EQ(higher->velocity.y, velocity.y);
}

INSTANTIATE_TEST_SUITE_P(
    Collision, Dispatch,
    testing::Values(
        DispatchCase{"RockThenShot", Kind::Rock, Kind::Shot, false, RockSplitsThenShotDies, true},
        DispatchCase{"ShotThenRock", Kind::Rock, Kind::Shot, true, RockSplitsThenShotDies, true},
        DispatchCase{"ShipThenRock", Kind::Ship, Kind::Rock, false, ShipDies, false},
        DispatchCase{"RockThenShip", Kind::Ship, Kind::Rock, true, ShipDies, false}),
    caseName<DispatchCase>);

struct PassThroughCase {
  const char* name;
  Kind a, b;
};

using PassThrough = CollisionTable<PassThroughCase>;

TEST_P(PassThrough, OverlappingButNeverColliding) {
  const PassThroughCase& c = GetParam();
  // On top of each other, inside the ship's triangle.
  GameObject* a = add(c.a, {400, 340, 0});
  GameObject* b = add(c.b, {400, 340, 0});
  settle();
  EXPECT_FALSE(collidePair(a, b));
  EXPECT_FALSE(collidePair(b, a));
  EXPECT_EQ(happened(), Journal{});
  EXPECT_FALSE(a->dead);
  EXPECT_FALSE(b->dead);
}

INSTANTIATE_TEST_SUITE_P(Collision, PassThrough,
                         testing::Values(PassThroughCase{"RockRock", Kind::Rock, Kind::Rock},
                                         PassThroughCase{"ShotShot", Kind::Shot, Kind::Shot},
                                         PassThroughCase{"ShipShot", Kind::Ship, Kind::Shot},
                                         PassThroughCase{"HudRock", Kind::Hud, Kind::Rock},
                                         PassThroughCase{"HudShot", Kind::Hud, Kind::Shot},
                                         PassThroughCase{"PlainRock", Kind::Plain, Kind::Rock},
                                         PassThroughCase{"PlainShot", Kind::Plain, Kind::Shot}),
                         caseName<PassThroughCase>);

TEST_F(Collision, NullObjectsNeverCollide) {
  Asteroid* rock = addRock({300, 300, 0});
  EXPECT_FALSE(collidePair(nullptr, rock));
  EXPECT_FALSE(collidePair(rock, nullptr));
  EXPECT_FALSE(collidePair(nullptr, nullptr));
  EXPECT_FALSE(rock->dead);
}

// --- The pass ---------------------------------------------------------------------------

TEST_F(Collision, PassOverAnEmptyListReturnsZero) { EXPECT_EQ(collisionPass(), 0); }

struct DeadCase {
  const char* name;
  bool rockNewer;
  bool rockDead;  // else the shot is
};

using DeadSkipped = CollisionTable<DeadCase>;

TEST_P(DeadSkipped, DeadObjectIsNeverTested) {
  const DeadCase& c = GetParam();
  Asteroid* rock = nullptr;
  Projectile* shot = nullptr;
  if (c.rockNewer) {
    shot = addShot({300, 300, 0});
    rock = addRock({300, 300, 0});
  } else {
    rock = addRock({300, 300, 0});
    shot = addShot({300, 300, 0});
  }
  GameObject* corpse = c.rockDead ? static_cast<GameObject*>(rock) : shot;
  GameObject* live = c.rockDead ? static_cast<GameObject*>(shot) : rock;
  corpse->kill();
  settle();
  EXPECT_EQ(collisionPass(), 0);
  EXPECT_EQ(happened(), Journal{});
  EXPECT_FALSE(live->dead);
}

INSTANTIATE_TEST_SUITE_P(Collision, DeadSkipped,
                         testing::Values(DeadCase{"DeadShotAsFirst", false, false},
                                         DeadCase{"DeadShotAsSecond", true, false},
                                         DeadCase{"DeadRockAsFirst", true, true},
                                         DeadCase{"DeadRockAsSecond", false, true}),
                         caseName<DeadCase>);

TEST_F(Collision, TwoShotsOnOneRockOnlyTheNewerHits) {
  // The older shot is on the rock's rim, out of reach of the pieces at its centre.
  Asteroid* rock = addRock({300, 300, 0}, 2);  // radius 25
  Projectile* older = addShot({325, 300, 0});
  Projectile* newer = addShot({295, 300, 0});
  settle();
  EXPECT_EQ(collisionPass(), 0);
  EXPECT_EQ(happened(), (Journal{"created asteroid4", "created asteroid5", "created asteroid6",
                                 "sound explode", "killed asteroid1", "killed proj3"}));
  EXPECT_TRUE(rock->dead);
  EXPECT_TRUE(newer->dead);
  EXPECT_FALSE(older->dead);
}

TEST_F(Collision, OneShotOnTwoRocksOnlyTheFirstMetIsHit) {
  Asteroid* older = addRock({300, 300, 0});
  Asteroid* newer = addRock({310, 300, 0});
  Projectile* shot = addShot({305, 300, 0});
  settle();
  collisionPass();
  EXPECT_EQ(happened(), (Journal{"sound explode", "killed asteroid2", "killed proj3"}));
  EXPECT_TRUE(newer->dead);
  EXPECT_TRUE(shot->dead);
  EXPECT_FALSE(older->dead);
}

TEST_F(Collision, RockThatDestroyedTheShipIsSplitLaterInThePass) {
  // Newest first: ship, rock, shot. The ship meets the rock first; the rock, still live,
  // then meets the shot.
  Projectile* shot = addShot({400, 380, 0});
  Asteroid* rock = addRock({400, 370, 0}, 2);
  Ship* ship = addShip({400, 330, 0});
  settle();
  collisionPass();
  EXPECT_EQ(happened(),
            (Journal{"sound die", "killed ship3", "created asteroid4", "created asteroid5",
                     "created asteroid6", "sound explode", "killed asteroid2", "killed proj1"}));
  EXPECT_TRUE(ship->dead);
  EXPECT_TRUE(rock->dead);
  EXPECT_TRUE(shot->dead);
}

TEST_F(Collision, PiecesOfASplitWaitForTheNextPass) {
  // The second shot sits on the rock's centre, where its pieces appear.
  addRock({300, 300, 0}, 2);
  Projectile* second = addShot({300, 300, 0});
  addShot({290, 300, 0});
  settle();
  collisionPass();
  EXPECT_FALSE(second->dead);
  int livePieces = 0;
  for (GameObject* o = gameContext.currentState->objects; o; o = o->next) {
    if (o->typeId() == ObjectTypeAsteroid && !o->dead) ++livePieces;
  }
  EXPECT_EQ(livePieces, 3);
  settle();
  collisionPass();
  EXPECT_EQ(happened(), (Journal{"sound explode", "killed asteroid6", "killed proj2"}));
}

// Past the groups' capacity the pass walks the list pair by pair; the walk's rules hold there
// too. The crowd of rocks, oldest in the list and far from the two scenes, meets nothing.
TEST_F(Collision, CrowdPastTheGroupsCapacityKeepsTheWalksRules) {
  for (int i = 0; i <= CollisionGroupCapacity; ++i) addRock({650, 500, 0});
  // A dead rock is not tested again: the newer shot splits it, the older one on its rim
  // (out of reach of the pieces) flies on.
  Asteroid* split = addRock({300, 300, 0}, 2);
  Projectile* olderOnTheRim = addShot({325, 300, 0});
  Projectile* splitter = addShot({295, 300, 0});
  // A dead shot is tested no further: only the newer of the two rocks in its reach is hit.
  Asteroid* spared = addRock({300, 150, 0});
  Asteroid* hit = addRock({310, 150, 0});
  Projectile* shot = addShot({305, 150, 0});
  settle();
  EXPECT_EQ(collisionPass(), 0);
  EXPECT_TRUE(split->dead);
  EXPECT_TRUE(splitter->dead);
  EXPECT_FALSE(olderOnTheRim->dead);
  EXPECT_TRUE(hit->dead);
  EXPECT_TRUE(shot->dead);
  EXPECT_FALSE(spared->dead);
}

TEST_F(Collision, ShotFiredThisFrameIsSweptByTheRocksMotion) {
  Muzzle muzzle;
  muzzle.transform.position = {300, 250, 0};
  Projectile* shot = createObject<Projectile>(&muzzle);  // at (300, 258), not yet moved
  ASSERT_EQ(shot->prevPosition.y, shot->transform.position.y);
  Asteroid* rock = addRock({350, 258, 0});
  rock->prevPosition = {250, 258, 0};
  collisionPass();
  EXPECT_TRUE(rock->dead);
  EXPECT_TRUE(shot->dead);
}

}  // namespace
