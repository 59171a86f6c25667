// The rules of play, driven through the real frame step: entering a game, scoring, waves,
// the pause after a lost ship, the last loss handing its objects to the game-over screen,
// restarting from there, and allocation failures at every site of a scripted game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/gl.h"
#include "objects/Asteroid.h"
#include "objects/Hud.h"
#include "objects/Projectile.h"
#include "objects/Ship.h"
#include "states/GameOverState.h"
#include "states/PlayState.h"
#include "states/TitleState.h"
#include "support/GameFixture.h"

// Found by argument lookup, so beside HudValues rather than in this file's own namespace.
static bool operator==(const HudValues& a, const HudValues& b) {
  return a.score == b.score && a.lives == b.lives && a.wave == b.wave;
}

static std::ostream& operator<<(std::ostream& out, const HudValues& v) {
  return out << "score " << v.score << " lives " << v.lives << " wave " << v.wave;
}

namespace {

// 1/64 s is exact in binary, so frame times and the pause's countdown add up to whole
// seconds without rounding.
constexpr double Frame = 1.0 / 64.0;
constexpr int FramesPerPause = 256;  // 4 s
constexpr unsigned Seed = 7;

// Every field of the play state's rules, for before/after comparisons.
struct Rules {
  int32_t score, lives;
  float respawnTimer;
  int32_t rocksLeft;
  float waveThreshold, rocksPerWave, speedBonus;
  int32_t wave;
  bool operator==(const Rules& o) const {
    return score == o.score && lives == o.lives && respawnTimer == o.respawnTimer &&
           rocksLeft == o.rocksLeft && waveThreshold == o.waveThreshold &&
           rocksPerWave == o.rocksPerWave && speedBonus == o.speedBonus && wave == o.wave;
  }
};

std::ostream& operator<<(std::ostream& out, const Rules& r) {
  return out << "score " << r.score << " lives " << r.lives << " timer " << r.respawnTimer
             << " rocksLeft " << r.rocksLeft << " threshold " << r.waveThreshold << " perWave "
             << r.rocksPerWave << " bonus " << r.speedBonus << " wave " << r.wave;
}

Rules rulesOf(const PlayState& p) {
  return {p.score,         p.lives,        p.respawnTimer, p.rocksLeft,
          p.waveThreshold, p.rocksPerWave, p.speedBonus,   p.wave};
}

float speedOf(const GameObject& object) { return std::hypot(object.velocity.x, object.velocity.y); }

int countSound(const std::string& name) {
  const auto& played = fakeplatform::state().soundsPlayed;
  return static_cast<int>(std::count(played.begin(), played.end(), name));
}

class PlayFixture : public GameFixture {
 protected:
  // From the title screen into a game whose rocks draw from a known seed. gameInit seeds
  // with the clock, so the seed goes in after it.
  void startPlaying(unsigned seed = Seed) {
    clock_ = 0.0;
    startGame();
    std::srand(seed);
    tap(QeButtonStart, Frame);
  }

  // Tears the game down and puts the engine and the stand-ins back as at the test's start.
  void fromScratch() {
    gameStop();
    GameFixture::SetUp();
  }

  static PlayState* play() { return dynamic_cast<PlayState*>(gameContext.currentState); }

  static std::vector<GameObject*> listed() {
    std::vector<GameObject*> all;
    if (!gameContext.currentState) return all;
    for (GameObject* o = gameContext.currentState->objects; o; o = o->next) all.push_back(o);
    return all;
  }

  static std::vector<GameObject*> live(int typeId) {
    std::vector<GameObject*> found;
    for (GameObject* o : listed()) {
      if (!o->dead && o->typeId() == typeId) found.push_back(o);
    }
    return found;
  }

  static std::vector<Asteroid*> liveRocks() {
    std::vector<Asteroid*> rocks;
    for (GameObject* o : live(ObjectTypeAsteroid)) rocks.push_back(static_cast<Asteroid*>(o));
    return rocks;
  }

  static int liveRocksOfSize(int size) {
    auto rocks = liveRocks();
    return static_cast<int>(
        std::count_if(rocks.begin(), rocks.end(), [&](Asteroid* r) { return r->size == size; }));
  }

  // The rock nearest the head of the list. A shot laid on it at the head is tested against
  // it before any other rock, so it is the rock that the shot destroys.
  static Asteroid* newestRock() {
    auto rocks = liveRocks();
    return rocks.empty() ? nullptr : rocks.front();
  }

  static Ship* liveShip() {
    auto ships = live(ObjectTypeShip);
    return ships.empty() ? nullptr : static_cast<Ship*>(ships.front());
  }

  static Hud* hud() {
    auto huds = live(ObjectTypeHud);
    return huds.empty() ? nullptr : static_cast<Hud*>(huds.front());
  }

  // Moves a shot onto a rock, flying with it: both move alike in the next walk and the pass
  // finds them touching.
  static void layOn(GameObject* shot, const GameObject* rock) {
    shot->transform.position = rock->transform.position;
    shot->prevPosition = rock->prevPosition;
    shot->velocity = rock->velocity;
    shot->wrapX = rock->wrapX;
    shot->wrapY = rock->wrapY;
  }

  // A new shot, made with the rock as its shooter and laid on it.
  static Projectile* placeShotOn(const Asteroid* rock) {
    Projectile* shot = createObject<Projectile>(const_cast<Asteroid*>(rock));
    if (shot) layOn(shot, rock);
    return shot;
  }

  // Shoots the newest rock in the next frame.
  void shootNewestRock() {
    Asteroid* rock = newestRock();
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(placeShotOn(rock), nullptr);
    runFrames(1, Frame);
    EXPECT_TRUE(rock->dead) << "the laid shot hits its rock";  // reaped only next frame
  }

  // Puts the newest rock, still moving, on the ship; the next frame's pass destroys it.
  static void steerRockOntoShip() {
    Ship* ship = liveShip();
    Asteroid* rock = newestRock();
    if (!ship || !rock) return;
    rock->transform.position = ship->transform.position;
  }

  void loseShip() {
    ASSERT_NE(liveShip(), nullptr);
    steerRockOntoShip();
    runFrames(1, Frame);
    ASSERT_EQ(liveShip(), nullptr);
    ASSERT_EQ(play()->respawnTimer, PlayRespawnPause);
  }

  void waitOutPause() {
    while (play() && play()->respawnTimer > 0.0f) runFrames(1, Frame);
  }

  // Loses all four ships; returns right after the last loss, with its pause just begun.
  void loseEveryShip() {
    for (int loss = 0; loss < 4; ++loss) {
      if (loss > 0) waitOutPause();
      ASSERT_NO_FATAL_FAILURE(loseShip());
    }
    ASSERT_EQ(play()->lives, 0);
  }

  // Runs the last pause up to the frame before it ends.
  void runLastPauseButOneFrame() {
    ASSERT_NO_FATAL_FAILURE(loseEveryShip());
    runFrames(FramesPerPause - 1, Frame);
    ASSERT_NE(play(), nullptr);
    ASSERT_EQ(countSound("gameover"), 0);
  }
};

using PlayRules = PlayFixture;

TEST_F(PlayRules, EnteringPlayStartsTheFirstWaveWithTheShipAndTheHud) {
  // The three rocks' draws, worked out from the same seed: u1 places each on the ring of
  // radius 515, u2 and u3 give the point it is aimed at.
  struct Expected {
    float x, y, aimX, aimY;
  } expected[3];
  std::srand(Seed);
  for (Expected& e : expected) {
    auto draw = [] { return static_cast<float>(std::rand() % 100) / 100.0f; };
    float angle = draw() * 6.28319f;
    e.x = 400.0f + 515.0f * std::cos(angle);
    e.y = 330.0f + 515.0f * std::sin(angle);
    e.aimX = (draw() - 0.5f) * 395.0f + 400.0f;
    e.aimY = (draw() - 0.5f) * 265.0f + 330.0f;
  }

  startGame();
  GameState* title = gameContext.currentState;
  std::srand(Seed);
  glrec::clear();
  tap(QeButtonStart, Frame);

  PlayState* p = play();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(gameContext.currentState, title);
  EXPECT_EQ(rulesOf(*p), (Rules{0, 3, 0.0f, 39, 3.0f, 3.5f, 10.0f, 1}));
  EXPECT_EQ(fakeplatform::state().soundsPlayed, (std::vector<std::string>{"music", "gamestart"}));
  // Camera, play state, HUD, ship and three rocks: the title screen is gone.
  EXPECT_EQ(engine::memory::liveAllocations(), 7);

  // Newest first: the rocks in reverse order of making, the ship, and the HUD last.
  std::vector<GameObject*> list = listed();
  ASSERT_EQ(list.size(), 5u);
  std::vector<int> ids;
  for (GameObject* o : list) ids.push_back(o->typeId());
  EXPECT_EQ(ids, (std::vector<int>{3, 3, 3, 2, 1}));
  EXPECT_EQ(static_cast<Hud*>(list[4])->shown(), (HudValues{0, 3, 1}));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Asteroid& rock = *static_cast<Asteroid*>(list[2 - i]);
    const Expected& e = expected[i];
    EXPECT_EQ(rock.size, 3);
    EXPECT_NEAR(rock.position().x, e.x, 1e-3);
    EXPECT_NEAR(rock.position().y, e.y, 1e-3);
    EXPECT_FLOAT_EQ(speedOf(rock), 37.5f) << "the first wave has no speed bonus";
    float dx = e.aimX - e.x, dy = e.aimY - e.y, length = std::hypot(dx, dy);
    EXPECT_NEAR(rock.velocity.x / 37.5f, dx / length, 1e-4) << "flies at its aim point";
    EXPECT_NEAR(rock.velocity.y / 37.5f, dy / length, 1e-4);
  }

  // The new game is drawn in the frame that started it, the HUD (whose drawing begins by
  // filling its frame) after every rock.
  EXPECT_EQ(glrec::count("glutWireSphere"), 3u);
  size_t lastSphere = 0, hudFill = 0;
  const auto& calls = glrec::calls();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == "glutWireSphere") lastSphere = i;
    if (calls[i].name == "glPolygonMode" && calls[i].args[1] == GL_FILL && !hudFill) hudFill = i;
  }
  EXPECT_LT(lastSphere, hudFill);
}

TEST_F(PlayRules, EveryRockScoresAHundredWhateverItsSize) {
  startPlaying();
  // Shooting the newest rock each time: the large one, then one of its medium pieces, then
  // one of that one's small pieces.
  const struct {
    int size;
    int piecesOfNextSize;
  } cases[] = {{3, 3}, {2, 3}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_NE(newestRock(), nullptr);
    ASSERT_EQ(newestRock()->size, c.size);
    Rules before = rulesOf(*play());
    int rocks = static_cast<int>(liveRocks().size());
    int smaller = liveRocksOfSize(c.size - 1);
    int explosions = countSound("explode");
    ASSERT_NO_FATAL_FAILURE(shootNewestRock());
    EXPECT_EQ(play()->score, before.score + 100);
    EXPECT_EQ(play()->rocksLeft, before.rocksLeft - 1);
    EXPECT_EQ(play()->wave, 1);
    EXPECT_EQ(countSound("explode"), explosions + 1);
    EXPECT_EQ(static_cast<int>(liveRocks().size()), rocks - 1 + c.piecesOfNextSize);
    if (c.size > 1) {
      EXPECT_EQ(liveRocksOfSize(c.size - 1), smaller + c.piecesOfNextSize);
    }
  }
}

TEST_F(PlayRules, WavesStartAtTheKillThatReachesTheThreshold) {
  startPlaying();
  int kills = 0;
  while (play()->rocksLeft > 4) {
    ASSERT_NO_FATAL_FAILURE(shootNewestRock());
    ++kills;
    ASSERT_EQ(play()->wave, 1) << "after " << kills << " kills";
  }
  // Only three small rocks can be left after the next kill: 13 stand for a large rock and
  // 4 for a medium one.
  ASSERT_NO_FATAL_FAILURE(shootNewestRock());
  ++kills;
  EXPECT_EQ(rulesOf(*play()),
            (Rules{100 * kills, 3, play()->respawnTimer, 42, 6.0f, 4.0f, 20.0f, 2}));
  EXPECT_EQ(liveRocksOfSize(1), 3);
  EXPECT_EQ(liveRocksOfSize(2), 0);
  std::vector<Asteroid*> large;
  for (Asteroid* r : liveRocks()) {
    if (r->size == 3) large.push_back(r);
  }
  ASSERT_EQ(large.size(), 3u);
  for (Asteroid* r : large) EXPECT_FLOAT_EQ(speedOf(*r), 47.5f);

  while (play()->rocksLeft > 7) ASSERT_NO_FATAL_FAILURE(shootNewestRock());
  EXPECT_EQ(play()->wave, 2);
  ASSERT_NO_FATAL_FAILURE(shootNewestRock());
  EXPECT_EQ(play()->wave, 3);
  EXPECT_EQ(play()->rocksLeft, 6 + 4 * 13);
  EXPECT_EQ(play()->waveThreshold, 9.0f);
  EXPECT_EQ(liveRocksOfSize(3), 4);
  for (Asteroid* r : liveRocks()) {
    if (r->size == 3) {
      EXPECT_FLOAT_EQ(speedOf(*r), 57.5f);
    }
  }
}

TEST_F(PlayRules, ALostShipComesBackAfterFourSecondsWithOneSpareLess) {
  startPlaying();
  ASSERT_NO_FATAL_FAILURE(loseShip());
  EXPECT_EQ(countSound("die"), 1);
  EXPECT_EQ(play()->lives, 3);

  runFrames(FramesPerPause - 1, Frame);
  EXPECT_EQ(liveShip(), nullptr);
  EXPECT_EQ(play()->respawnTimer, static_cast<float>(Frame));
  EXPECT_EQ(play()->lives, 3);
  EXPECT_EQ(countSound("spawn"), 0);

  runFrames(1, Frame);
  Ship* ship = liveShip();
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->position().x, 400.0f);
  EXPECT_EQ(ship->position().y, 330.0f);
  EXPECT_EQ(play()->lives, 2);
  EXPECT_EQ(play()->respawnTimer, 0.0f);
  EXPECT_EQ(fakeplatform::state().soundsPlayed.back(), "spawn");

  runFrames(FramesPerPause, Frame);
  EXPECT_EQ(live(ObjectTypeShip).size(), 1u) << "one ship per loss";
  EXPECT_EQ(countSound("spawn"), 1);
}

struct PauseCase {
  double lastFrame;  // the frame that follows 3.5 s of the pause
  bool ends;
};

std::ostream& operator<<(std::ostream& out, const PauseCase& c) {
  return out << "last frame " << c.lastFrame << " s";
}

class PlayPauseEnd : public PlayFixture, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PlayPauseEnd, AFrameAtOrPastTheEndOfThePauseEndsItWithoutCarryOver) {
  startPlaying();
  ASSERT_NO_FATAL_FAILURE(loseShip());
  runFrames(7, 0.5);
  ASSERT_EQ(play()->respawnTimer, 0.5f);
  runFrames(1, GetParam().lastFrame);
  if (GetParam().ends) {
    EXPECT_NE(liveShip(), nullptr);
    EXPECT_EQ(play()->lives, 2);
    EXPECT_EQ(play()->respawnTimer, 0.0f) << "what the frame overshot is dropped";
  } else {
    EXPECT_EQ(liveShip(), nullptr);
    EXPECT_EQ(play()->respawnTimer, static_cast<float>(0.5 - GetParam().lastFrame));
  }
  runFrames(1, Frame);
  EXPECT_EQ(play()->lives, GetParam().ends ? 2 : 3);
  EXPECT_EQ(live(ObjectTypeShip).size(), GetParam().ends ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Play, PlayPauseEnd,
                         ::testing::Values(PauseCase{0.25, false}, PauseCase{0.5, true},
                                           PauseCase{2.0, true}));

TEST_F(PlayRules, RocksDestroyedDuringThePauseScoreAndStartWaves) {
  startPlaying();
  while (play()->rocksLeft > 4) ASSERT_NO_FATAL_FAILURE(shootNewestRock());
  ASSERT_EQ(play()->wave, 1);
  ASSERT_NO_FATAL_FAILURE(loseShip());
  int score = play()->score;
  ASSERT_NO_FATAL_FAILURE(shootNewestRock());
  EXPECT_EQ(play()->score, score + 100);
  EXPECT_EQ(play()->wave, 2);
  EXPECT_EQ(play()->rocksLeft, 42);
  EXPECT_GT(play()->respawnTimer, 0.0f);
  EXPECT_EQ(liveShip(), nullptr);
}

TEST_F(PlayRules, EventsOtherThanRockAndShipKillsChangeNothing) {
  startPlaying();
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"a shot runs out",
       [&] {
         tap(QeButtonFire, Frame);
         ASSERT_EQ(live(ObjectTypeProjectile).size(), 1u);
         runFrames(100, Frame);
         ASSERT_TRUE(live(ObjectTypeProjectile).empty());
       }},
      {"a rock, a ship and a shot are created",
       [&] {
         createObject<Asteroid>(nullptr, 0.0f);
         createObject<Ship>();
         createObject<Projectile>(liveShip());
       }},
      {"nobody is killed", [&] { play()->onEvent(StateEvent::killed, nullptr); }},
      {"the HUD is killed", [&] { hud()->kill(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rules before = rulesOf(*play());
    c.act();
    runFrames(1, Frame);
    EXPECT_EQ(rulesOf(*play()), before);
  }
}

TEST_F(PlayRules, FireHeldThroughThePauseFiresAtTheNewShipsFirstUpdate) {
  const struct {
    const char* what;
    bool stillHeld;
  } cases[] = {{"held", true}, {"released again", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fromScratch();
    startPlaying();
    ASSERT_NO_FATAL_FAILURE(loseShip());
    runFrames(FramesPerPause / 2, Frame);
    hold(QeButtonFire);
    runFrames(1, Frame);
    if (!c.stillHeld) hold(QeButtonFire, false);
    runFrames(FramesPerPause / 2 - 2, Frame);
    ASSERT_EQ(liveShip(), nullptr);
    ASSERT_EQ(countSound("fire"), 0);

    runFrames(1, Frame);  // the new ship is made and updated
    ASSERT_NE(liveShip(), nullptr);
    auto shots = live(ObjectTypeProjectile);
    if (c.stillHeld) {
      ASSERT_EQ(shots.size(), 1u);
      EXPECT_NEAR(shots[0]->position().y, 330.0f + std::sqrt(401.0f) + 8.0f, 1e-3);
      EXPECT_EQ(fakeplatform::state().soundsPlayed.back(), "fire");
    } else {
      EXPECT_TRUE(shots.empty());
    }
    runFrames(10, Frame);
    EXPECT_EQ(countSound("fire"), c.stillHeld ? 1 : 0) << "one shot per press";
    hold(QeButtonFire, false);
  }
}

using PlayGameOver = PlayFixture;

TEST_F(PlayGameOver, TheLastLossHandsEveryObjectToTheGameOverScreen) {
  startPlaying();
  ASSERT_NO_FATAL_FAILURE(runLastPauseButOneFrame());
  // A shot over a rock as the game ends: on the game-over screen it must neither hit the
  // rock nor stop flying before its time.
  Asteroid* rock = newestRock();
  Projectile* shot = placeShotOn(rock);
  ASSERT_NE(shot, nullptr);
  std::vector<GameObject*> handedOver = listed();
  HudValues final{play()->score, 0, play()->wave};
  size_t rocks = liveRocks().size();

  runFrames(1, Frame);
  EXPECT_EQ(fakeplatform::state().soundsPlayed.back(), "gameover");
  GameState* over = gameContext.currentState;
  ASSERT_NE(dynamic_cast<GameOverState*>(over), nullptr);
  EXPECT_EQ(listed(), handedOver);
  ASSERT_NE(hud(), nullptr);
  EXPECT_EQ(hud()->shown(), final);
  EXPECT_EQ(listed().back(), hud()) << "the HUD stays last, drawn over the rocks";

  // Reads the HUD every frame from here on: under ASan, a HUD that still looked at the
  // released play state would fail here.
  for (int frame = 1; frame <= 96; ++frame) {
    Float3 was = rock->position();
    runFrames(1, Frame);
    ASSERT_EQ(gameContext.currentState, over);
    EXPECT_EQ(hud()->shown(), final);
    EXPECT_FALSE(rock->dead) << "nothing collides on the game-over screen";
    EXPECT_NE(rock->position().x, was.x) << "the rocks drift on";
    std::vector<GameObject*> now = listed();
    bool shotListed = std::find(now.begin(), now.end(), shot) != now.end();
    EXPECT_EQ(shotListed, frame < 96) << "a shot lives its 1.5 s out, frame " << frame;
  }
  EXPECT_EQ(liveRocks().size(), rocks);
  EXPECT_EQ(countSound("gameover"), 1);
}

TEST_F(PlayGameOver, StartOnTheGameOverScreenReleasesTheOldGameAndBeginsANewOne) {
  startPlaying();
  ASSERT_NO_FATAL_FAILURE(runLastPauseButOneFrame());
  runFrames(1, Frame);
  GameState* over = gameContext.currentState;
  ASSERT_NE(dynamic_cast<GameOverState*>(over), nullptr);
  runFrames(10, Frame);
  std::vector<GameObject*> old = listed();
  long held = engine::memory::liveAllocations();

  // No room for the new game: the screen stays with its objects, and the next press works.
  engine::memory::failAllocation(1);
  tap(QeButtonStart, Frame);
  EXPECT_EQ(gameContext.currentState, over);
  EXPECT_EQ(listed(), old);
  EXPECT_EQ(engine::memory::liveAllocations(), held);
  EXPECT_EQ(countSound("gamestart"), 1);

  tap(QeButtonStart, Frame);
  ASSERT_NE(play(), nullptr);
  EXPECT_EQ(play()->score, 0);
  EXPECT_EQ(play()->lives, 3);
  EXPECT_EQ(play()->wave, 1);
  EXPECT_EQ(hud()->shown(), (HudValues{0, 3, 1}));
  EXPECT_EQ(countSound("gamestart"), 2);
  EXPECT_EQ(engine::memory::liveAllocations(), 7) << "every object of the old game released";
}

TEST_F(PlayGameOver, StartHeldSinceDuringPlayStartsANewGameAtTheScreensFirstUpdate) {
  startPlaying();
  hold(QeButtonStart);
  ASSERT_NO_FATAL_FAILURE(runLastPauseButOneFrame());
  runFrames(1, Frame);
  EXPECT_NE(dynamic_cast<GameOverState*>(gameContext.currentState), nullptr);
  runFrames(1, Frame);
  ASSERT_NE(play(), nullptr);
  EXPECT_EQ(play()->lives, 3);
  EXPECT_EQ(play()->score, 0);
  runFrames(1, Frame);
  EXPECT_EQ(countSound("gamestart"), 2) << "a held press starts one game";
}

TEST_F(PlayGameOver, WithoutRoomForTheGameOverScreenPlayGoesOnWithoutAShip) {
  startPlaying();
  ASSERT_NO_FATAL_FAILURE(runLastPauseButOneFrame());
  PlayState* p = play();
  engine::memory::failAllocation(1);
  runFrames(1, 0.5);  // past the end of the pause: the timer must not stay below 0
  EXPECT_EQ(gameContext.currentState, p);
  EXPECT_EQ(countSound("gameover"), 1);
  EXPECT_EQ(p->respawnTimer, 0.0f);
  EXPECT_EQ(p->lives, 0);

  runFrames(FramesPerPause, Frame);
  EXPECT_EQ(gameContext.currentState, p);
  EXPECT_EQ(liveShip(), nullptr);
  EXPECT_EQ(countSound("gameover"), 1);
  int score = p->score;
  ASSERT_NO_FATAL_FAILURE(shootNewestRock());
  EXPECT_EQ(p->score, score + 100) << "the rocks can still be shot";
}

TEST_F(PlayGameOver, WithoutRoomForThePlayStateTheTitleStaysUntilTheNextPress) {
  startGame();
  GameState* title = gameContext.currentState;
  engine::memory::failAllocation(1);
  tap(QeButtonStart, Frame);
  EXPECT_EQ(gameContext.currentState, title);
  EXPECT_EQ(countSound("gamestart"), 0);
  EXPECT_EQ(engine::memory::liveAllocations(), 2);  // camera and title

  tap(QeButtonStart, Frame);
  ASSERT_NE(play(), nullptr);
  EXPECT_EQ(listed().size(), 5u);
}

// A whole game, played without touching the controls: Start on the title screen, then the
// ship sits at the centre while the rocks, all aimed at the middle of the playfield, drift
// in. Whenever no rock has found the ship within 20 s, one is moved onto it. Four ships are
// lost, the last loss leads to the game-over screen with the rocks still drifting, and
// Start there begins a fresh game with score 0 and three spare ships.
TEST_F(PlayGameOver, AScriptedGameLosesFourShipsAndStartsAgain) {
  startPlaying();
  for (int loss = 1; loss <= 4; ++loss) {
    SCOPED_TRACE(loss);
    for (int frame = 0; frame < 20 * 64 && liveShip(); ++frame) runFrames(1, Frame);
    if (liveShip()) {
      steerRockOntoShip();
      runFrames(1, Frame);
    }
    ASSERT_EQ(liveShip(), nullptr);
    EXPECT_EQ(countSound("die"), loss);
    EXPECT_EQ(play()->lives, 4 - loss);
    if (loss < 4) {
      waitOutPause();
      EXPECT_EQ(countSound("spawn"), loss);
    }
  }
  EXPECT_EQ(play()->score, 0) << "no shot was fired";
  runFrames(FramesPerPause, Frame);
  ASSERT_NE(dynamic_cast<GameOverState*>(gameContext.currentState), nullptr);
  EXPECT_EQ(hud()->shown(), (HudValues{0, 0, 1}));
  std::vector<Float3> was;
  for (Asteroid* r : liveRocks()) was.push_back(r->position());
  runFrames(32, Frame);
  auto rocks = liveRocks();
  ASSERT_EQ(rocks.size(), was.size());
  for (size_t i = 0; i < rocks.size(); ++i) {
    EXPECT_TRUE(rocks[i]->position().x != was[i].x || rocks[i]->position().y != was[i].y);
  }

  tap(QeButtonStart, Frame);
  ASSERT_NE(play(), nullptr);
  EXPECT_EQ(play()->score, 0);
  EXPECT_EQ(play()->lives, 3);
  EXPECT_NE(liveShip(), nullptr);
}

// One game used both to count the allocations and to fail each of them in turn: Start,
// three shots that split a large rock and two of its pieces, four ships lost to rocks moved
// onto them, the pauses waited out, then Start on the game-over screen and a few frames of
// the new game. It checks nothing itself: any of its allocations may be the one that
// fails, and it must play on regardless.
class PlayFailures : public PlayFixture {
 protected:
  void scriptedGame() {
    startPlaying();
    for (int shot = 0; shot < 3; ++shot) {
      tap(QeButtonFire, Frame);
      auto shots = live(ObjectTypeProjectile);
      Asteroid* rock = newestRock();
      if (!shots.empty() && rock) layOn(shots.front(), rock);
      runFrames(1, Frame);
    }
    for (int loss = 0; loss < 4; ++loss) {
      steerRockOntoShip();
      runFrames(1, Frame);
      runFrames(17, 0.25);  // the pause
    }
    tap(QeButtonStart, Frame);
    runFrames(3, Frame);
  }
};

TEST_F(PlayFailures, EveryAllocationOfAGameMayFailWithoutACrashOrALeak) {
  scriptedGame();
  const long allocations = engine::memory::allocationCount();
  // The script really went the whole way.
  ASSERT_NE(play(), nullptr);
  EXPECT_EQ(play()->score, 0);
  EXPECT_EQ(countSound("explode"), 3);
  EXPECT_EQ(countSound("die"), 4);
  EXPECT_EQ(countSound("gameover"), 1);
  EXPECT_EQ(countSound("gamestart"), 2);
  gameStop();
  ASSERT_EQ(engine::memory::liveAllocations(), 0);

  for (long n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(n);
    GameFixture::SetUp();
    engine::memory::failAllocation(n);
    scriptedGame();
    gameStop();
    ASSERT_EQ(engine::memory::liveAllocations(), 0) << "allocation " << n << " failed";
  }
}

}  // namespace
