// A rock: a white wire sphere drifting in a straight line. A new rock of a wave starts on a
// ring outside the playfield and flies in towards a random point in its middle; a rock hit
// by a shot splits into three of the next smaller size and dies.
#pragma once

#include <cstdint>

#include "objects/GameObject.h"

// Size classes: 3 large, 2 medium, 1 small.
constexpr uint8_t AsteroidLarge = 3;
constexpr uint8_t AsteroidSmall = 1;
// A new rock starts on a ring around the centre whose radius is the rock's own plus this:
// the playfield's half-diagonal is about 475.7, so the whole rock starts outside.
constexpr float AsteroidRingMargin = 480.0f;
constexpr float AsteroidFullTurn = 6.28319f;  // not exactly 2 pi
constexpr int AsteroidSplitCount = 3;

class Asteroid : public GameObject {
 public:
  // A rock of a new wave (parent null) or a piece of a splitting parent.
  Asteroid(Asteroid* parent, float speedBonus);

  int draw() override;
  int collide(GameObject* other) override;
  const char* typeName() const override { return "asteroid"; }
  int typeId() const override { return ObjectTypeAsteroid; }

  uint8_t size = AsteroidLarge;

  static float radiusOfSize(uint8_t size) { return size * 10.0f + 5.0f; }
  // Speed before any bonus: 90 / (size x 0.8), the product rounded to a float first.
  static float baseSpeedOfSize(uint8_t size) {
    float scaled = static_cast<float>(size) * 0.8f;
    return 90.0f / scaled;
  }
  // One random draw: one of 0, 0.01, ..., 0.99.
  static float randomUnit();

 private:
  void setUpAsPiece(const Asteroid& parent, float speedBonus);
  void setUpOnRing(float speedBonus);
};
