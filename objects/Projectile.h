// A shot: a small wire sphere fired from just ahead of the ship's nose. It flies straight at
// a fixed speed, wraps once wholly inside the playfield, and dies after its lifetime or on a
// rock.
#pragma once

#include "objects/GameObject.h"

constexpr float ProjectileRadius = 4.0f;
constexpr float ProjectileLifetime = 1.5f;  // seconds
constexpr float ProjectileSpeed = 250.0f;
// Clearance between the shooter's edge and the shot's edge at the start.
constexpr float ProjectileStartGap = 4.0f;

class Projectile : public GameObject {
 public:
  // A shot without a shooter is killed at once and never moves.
  explicit Projectile(GameObject* shooter);

  int update() override;
  int draw() override;
  int collide(GameObject* other) override;
  const char* typeName() const override { return "proj"; }
  int typeId() const override { return ObjectTypeProjectile; }

  float lifetime = ProjectileLifetime;
};
