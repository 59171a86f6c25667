#include "gameSetup.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "collision/collisionPass.h"
#include "engine/core/engine.h"
#include "engine/qe.h"
#include "game/GameContext.h"
#include "game/gameMain.h"
#include "objects/Asteroid.h"
#include "objects/GameObject.h"
#include "objects/Projectile.h"
#include "objects/Ship.h"
#include "states/PlayState.h"

namespace bench {

namespace {

// Clearance kept beyond the sum of the radii: far more than any rounding in the pass.
constexpr float Clearance = 1.0f;
constexpr int TriesPerShot = 100000;
constexpr float LateWaveSpeedBonus = 60.0f;

// Nearest distance from the origin to the segment start-end, with the segment first moved
// by whole periods to the copy nearest the origin: the closest any copy across a seam gets.
float nearestCopyDistance(Float3 start, Float3 end) {
  float shiftX = std::round(start.x / PlayfieldWidth) * PlayfieldWidth;
  float shiftY = std::round(start.y / PlayfieldHeight) * PlayfieldHeight;
  float px = start.x - shiftX;
  float py = start.y - shiftY;
  float dx = end.x - start.x;
  float dy = end.y - start.y;
  float length2 = dx * dx + dy * dy;
  float t = length2 > 0.0f ? -(px * dx + py * dy) / length2 : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return std::hypot(px + t * dx, py + t * dy);
}

// Whether a and b come within their radii plus the clearance of each other this frame, on
// any copy. For the ship this takes its bounding circle, which holds its whole mesh.
bool mayTouch(const GameObject& a, const GameObject& b) {
  Float3 start = b.prevPosition - a.prevPosition;
  Float3 end = b.transform.position - a.transform.position;
  return nearestCopyDistance(start, end) <= a.radius + b.radius + Clearance;
}

void discard(GameObject* object) {
  GameState* state = gameContext.currentState;
  for (GameObject** link = &state->objects; *link; link = &(*link)->next) {
    if (*link == object) {
      *link = object->next;
      break;
    }
  }
  object->next = nullptr;
  object->release();
}

class Scatter {
 public:
  explicit Scatter(uint32_t seed) : random_(seed) {}

  Float3 place() {
    return Float3(uniform(PlayfieldLeft, PlayfieldRight), uniform(PlayfieldTop, PlayfieldBottom),
                  0.0f);
  }
  float angle() { return uniform(0.0f, 6.2831853f); }

  // Sets this frame's motion: the previous position one frame back along the velocity.
  static void move(GameObject& object, Float3 position, float heading, float speed) {
    object.velocity = Float3(std::cos(heading) * speed, std::sin(heading) * speed, 0.0f);
    object.transform.position = position;
    object.prevPosition = position - object.velocity * static_cast<float>(FrameSeconds);
    object.wrapX = true;
    object.wrapY = true;
  }

 private:
  float uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random_);
  }
  std::mt19937 random_;
};

}  // namespace

double lastFrameTime() { return gameContext.frameTime; }

void startOnTitle() {
  engine::resetCore();
  gameContext = GameContext{};
  gameInit();
  qeObjAddFnc(frameStep);
  gameStart();
  engine::runFrame(FrameSeconds);
}

PlayState* startPlaying(unsigned seed) {
  startOnTitle();
  std::srand(seed);
  engine::input::setHeld(QeButtonStart, engine::ButtonSource::Keyboard, true);
  engine::runFrame(2 * FrameSeconds);
  engine::input::setHeld(QeButtonStart, engine::ButtonSource::Keyboard, false);
  return static_cast<PlayState*>(gameContext.currentState);
}

void endGame() { gameStop(); }

Crowd crowdOf(int liveObjects, bool ship) {
  Crowd crowd;
  crowd.ship = ship;
  int free = liveObjects - 1 - (ship ? 1 : 0);  // the HUD, the ship
  crowd.shots = free / 7 > 0 ? free / 7 : 1;
  crowd.rocks = free - crowd.shots;
  if (!ship) {
    crowd.rocks = free;
    crowd.shots = 0;
  }
  return crowd;
}

bool layOutCrowd(PlayState& play, const Crowd& crowd, uint32_t seed) {
  // The wave's own rocks go; so does the ship when the crowd has none. Dropped silently,
  // without a kill, so no score, no new wave and no pause follow.
  std::vector<GameObject*> dropped;
  Ship* ship = nullptr;
  for (GameObject* o = play.objects; o; o = o->next) {
    if (o->typeId() == ObjectTypeShip && crowd.ship) {
      ship = static_cast<Ship*>(o);
    } else if (o->typeId() != ObjectTypeHud) {
      dropped.push_back(o);
    }
  }
  for (GameObject* o : dropped) discard(o);
  play.wave = 12;
  play.speedBonus = LateWaveSpeedBonus;
  play.score = 123400;

  Scatter scatter(seed);
  if (ship) {
    Scatter::move(*ship, Float3(PlayfieldCentreX, PlayfieldCentreY, 0.0f), 0.7f, 40.0f);
    ship->transform.rotation.setFromAngles(Float3(0.0f, 0.0f, 0.7f));
  }
  std::vector<GameObject*> rocks;
  for (int i = 0; i < crowd.rocks; ++i) {
    Asteroid* rock = createObject<Asteroid>(nullptr, 0.0f);
    if (!rock) return false;
    rock->size = static_cast<uint8_t>(3 - i % 3);
    rock->radius = Asteroid::radiusOfSize(rock->size);
    float speed = Asteroid::baseSpeedOfSize(rock->size) + LateWaveSpeedBonus;
    do {
      Scatter::move(*rock, scatter.place(), scatter.angle(), speed);
    } while (ship && mayTouch(*ship, *rock));
    rocks.push_back(rock);
  }
  GameObject* shooter = ship ? static_cast<GameObject*>(ship) : rocks.front();
  for (int i = 0; i < crowd.shots; ++i) {
    Projectile* shot = createObject<Projectile>(shooter);
    if (!shot) return false;
    bool clear = false;
    for (int attempt = 0; attempt < TriesPerShot && !clear; ++attempt) {
      Scatter::move(*shot, scatter.place(), scatter.angle(), ProjectileSpeed);
      clear = true;
      for (GameObject* rock : rocks) {
        if (mayTouch(*rock, *shot)) {
          clear = false;
          break;
        }
      }
    }
    if (!clear) return false;
  }
  return true;
}

int listedObjects() {
  int count = 0;
  for (GameObject* o = gameContext.currentState->objects; o; o = o->next) ++count;
  return count;
}

int deadObjects() {
  int count = 0;
  for (GameObject* o = gameContext.currentState->objects; o; o = o->next) count += o->dead;
  return count;
}

PairCensus censusOfPairs() {
  PairCensus census;
  for (GameObject* a = gameContext.currentState->objects; a; a = a->next) {
    for (GameObject* b = a->next; b; b = b->next) {
      ++census.pairs;
      if (!kindsCanTouch(a->typeId(), b->typeId())) continue;
      ++census.candidates;
      // The pass's seam rule: both wrap and more than half a period apart.
      Float3 offset;
      float dx = a->transform.position.x - b->transform.position.x;
      float dy = a->transform.position.y - b->transform.position.y;
      if (std::fabs(dx) > CollisionHalfPeriodX && a->wrapX && b->wrapX) {
        offset.x = dx > 0 ? PlayfieldWidth : -PlayfieldWidth;
      }
      if (std::fabs(dy) > CollisionHalfPeriodY && a->wrapY && b->wrapY) {
        offset.y = dy > 0 ? PlayfieldHeight : -PlayfieldHeight;
      }
      if (sweptBoxesOverlap(a, b, &offset)) ++census.boxOverlaps;
    }
  }
  return census;
}

}  // namespace bench
