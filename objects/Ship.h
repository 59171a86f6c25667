// The player's ship: a white triangle that turns at a fixed rate, thrusts along its nose up
// to a speed cap, never slows by itself, wraps around the playfield and fires one shot per
// press of the fire button.
#pragma once

#include <cstdint>

#include "objects/GameObject.h"

constexpr float ShipTurnRate = 3.14f;  // radians per second, not exactly pi
constexpr float ShipThrust = 80.0f;    // units per second squared
constexpr float ShipMaxSpeed = 200.0f;
constexpr float ShipMaxSpeedSquared = ShipMaxSpeed * ShipMaxSpeed;

// The ship's shape in its own axes, nose along +y. Drawn by the ship and swept against by
// the collision pass.
struct ShipMesh {
  int32_t vertexCount;
  int32_t faceCount;
  const Float3* vertices;
  const int32_t* faces;  // per face: corner count, then that many vertex indices
};

extern const ShipMesh shipMesh;

// Final: the constructor's call of spawn() can only ever mean this class's own.
class Ship final : public GameObject {
 public:
  Ship() { spawn(); }

  // Registration, then the ship's whole set-up: radius, wrap flags, start at the centre.
  int spawn() override;
  // Motion, then the controls: turn, thrust, fire.
  int update() override;
  int draw() override;
  int collide(GameObject* other) override;
  const char* typeName() const override { return "ship"; }
  int typeId() const override { return ObjectTypeShip; }

 private:
  void turn(float angle);
  void thrust(float dt);
};
