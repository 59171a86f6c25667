/*
 * Sets up, steers and draws the player's ship, and kills it when it meets a rock. Each frame the
 * shared motion step runs first, on the velocity left by the frame before; the buttons then change
 * heading and velocity for the next step. The mesh gives both the drawn shape and the radius that
 * decides when ghosts appear.
 */
#include "objects/Ship.h"

#include <cmath>

#include "engine/gl.h"
#include "game/GameContext.h"
#include "game/buttons.h"
#include "objects/Projectile.h"

namespace {

const Float3 ShipVertices[6] = {
    {0, 20, 1}, {0, 20, -1}, {-10, -10, 1}, {-10, -10, -1}, {10, -10, -1}, {10, -10, 1},
};
// One triangle in the plane z = 1; the z = -1 vertices mirror it and belong to no face.
const int32_t ShipFaces[] = {3, 2, 0, 5};

}  // namespace

const ShipMesh shipMesh = {6, 1, ShipVertices, ShipFaces};

// The base call must come first: it resets the transform, which would wipe out the centre
// position. The farthest vertex, (0, 20, 1), gives a radius of sqrt(401), about 20.02.
int Ship::spawn() {
  if (GameObject::spawn() != 0) return -1;
  float largest = 0.0f;
  for (int i = 0; i < shipMesh.vertexCount; ++i) {
    float squared = shipMesh.vertices[i].lengthSquared();
    if (squared > largest) largest = squared;
  }
  radius = std::sqrt(largest);
  wrapX = true;
  wrapY = true;
  transform.position = Float3(PlayfieldCentreX, PlayfieldCentreY, 0.0f);
  prevPosition = transform.position;
  return 0;
}

int Ship::update() {
  GameObject::update();
  float dt = gameContext.frameDelta;
  bool left = buttonHeld(ButtonId::TurnLeft);
  bool right = buttonHeld(ButtonId::TurnRight);
  if (left && !right) turn(-ShipTurnRate * dt);
  if (right && !left) turn(ShipTurnRate * dt);
  // Turning is done by now, so thrust follows this frame's heading.
  if (buttonHeld(ButtonId::Thrust)) thrust(dt);
  if (buttonPressed(ButtonId::Fire)) {
    // The shot goes in at the list's head, behind the running update walk, so it first moves next
    // frame.
    createObject<Projectile>(this);
    qeSndPlay("fire");  // also when the shot could not be made
  }
  return 0;
}

void Ship::turn(float angle) {
  Mat33 step;
  step.setFromAngles(Float3(0.0f, 0.0f, angle));
  transform.rotation *= step;
}

void Ship::thrust(float dt) {
  // From rest, 80 units per second squared reaches the cap of 200 in 2.5 seconds.
  velocity += transform.rotation * Float3(0.0f, ShipThrust * dt, 0.0f);
  // Compared squared; exactly the cap is left alone.
  if (velocity.lengthSquared() > ShipMaxSpeedSquared) {
    velocity.normalize();
    velocity *= ShipMaxSpeed;
  }
}

int Ship::draw() {
  GhostOffsets ghost = ghostOffsets();
  glPushMatrix();
  qeGLM12f(transform.data());
  glColor3ub(255, 255, 255);
  qeDrawFaces(shipMesh.vertices[0].data(), shipMesh.faces, shipMesh.faceCount);
  glPopMatrix();
  // Ghosts shift before the transform, so along the playfield's axes whatever the heading.
  const Float3 shifts[3] = {{ghost.dx, 0, 0}, {0, ghost.dy, 0}, {ghost.dx, ghost.dy, 0}};
  // A corner needs all three copies: a ship at (10, 70) has shifts 790 and 530, so ghosts at (800,
  // 70), (10, 600) and (800, 600).
  const bool wanted[3] = {ghost.dx != 0.0f, ghost.dy != 0.0f, ghost.dx != 0.0f && ghost.dy != 0.0f};
  for (int i = 0; i < 3; ++i) {
    if (!wanted[i]) continue;
    glPushMatrix();
    glTranslatef(shifts[i].x, shifts[i].y, shifts[i].z);
    qeGLM12f(transform.data());
    qeDrawFaces(shipMesh.vertices[0].data(), shipMesh.faces, shipMesh.faceCount);
    glPopMatrix();
  }
  return 0;
}

int Ship::collide(GameObject* other) {
  if (other->typeId() == ObjectTypeAsteroid) {
    qeSndPlay("die");
    kill();
  }
  return 0;
}
