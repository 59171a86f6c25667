#include "objects/Asteroid.h"

#include <cmath>
#include <cstdlib>

#include "objects/WireSphere.h"

namespace {

constexpr int SphereSlices = 8;
constexpr int SphereStacks = 8;
// The aim point lies in the middle half of the playfield.
constexpr float AimSpanX = 395.0f;
constexpr float AimSpanY = 265.0f;

// Sine and cosine of the float angle, each rounded to a float before it is scaled.
Float3 velocityAlong(float angle, float speed) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  return Float3(c * speed, s * speed, 0.0f);
}

}  // namespace

float Asteroid::randomUnit() { return static_cast<float>(std::rand() % 100) / 100.0f; }

Asteroid::Asteroid(Asteroid* parent, float speedBonus) {
  if (spawn() != 0) return;
  if (parent) {
    setUpAsPiece(*parent, speedBonus);
  } else {
    setUpOnRing(speedBonus);
  }
  prevPosition = transform.position;
}

void Asteroid::setUpAsPiece(const Asteroid& parent, float speedBonus) {
  size = parent.size - 1 > 1 ? static_cast<uint8_t>(parent.size - 1) : AsteroidSmall;
  radius = radiusOfSize(size);
  transform.position = parent.transform.position;
  float angle = randomUnit() * AsteroidFullTurn;
  velocity = velocityAlong(angle, baseSpeedOfSize(size) + speedBonus);
  // Pieces wrap from birth, so one born outside the playfield wraps straight in.
  wrapX = true;
  wrapY = true;
}

void Asteroid::setUpOnRing(float speedBonus) {
  size = AsteroidLarge;
  radius = radiusOfSize(size);
  float angle = randomUnit() * AsteroidFullTurn;
  float ring = radius + AsteroidRingMargin;
  float c = std::cos(angle);
  float s = std::sin(angle);
  transform.position = Float3(PlayfieldCentreX + ring * c, PlayfieldCentreY + ring * s, 0.0f);
  float aimX = (randomUnit() - 0.5f) * AimSpanX + PlayfieldCentreX;
  float aimY = (randomUnit() - 0.5f) * AimSpanY + PlayfieldCentreY;
  float heading = MathATan2f(aimY - transform.position.y, aimX - transform.position.x);
  velocity = velocityAlong(heading, baseSpeedOfSize(size) + speedBonus);
  // Flying in: each axis starts wrapping once the whole rock is inside on it.
  wrapX = false;
  wrapY = false;
}

int Asteroid::draw() {
  drawWireSphereWithGhosts(*this, SphereSlices, SphereStacks);
  return 0;
}

int Asteroid::collide(GameObject* other) {
  if (other->typeId() != ObjectTypeProjectile) return 0;  // the ship does not harm a rock
  if (size > AsteroidSmall) {
    for (int i = 0; i < AsteroidSplitCount; ++i) createObject<Asteroid>(this, 0.0f);
  }
  qeSndPlay("explode");
  kill();
  return 0;
}
