#include "objects/Projectile.h"

#include "game/GameContext.h"
#include "objects/WireSphere.h"

Projectile::Projectile(GameObject* shooter) {
  if (spawn() != 0) return;
  if (!shooter) {
    kill();
    return;
  }
  radius = ProjectileRadius;
  lifetime = ProjectileLifetime;
  Float3 direction = shooter->transform.rotation * Float3(0.0f, 1.0f, 0.0f);
  transform.position =
      shooter->transform.position + direction * (shooter->radius + radius + ProjectileStartGap);
  // The shooter's own velocity is not added: shots fly at one speed over the playfield.
  velocity = direction * ProjectileSpeed;
  prevPosition = transform.position;
  // Wrap flags stay clear: a shot that starts too near an edge, heading out, leaves for good.
}

int Projectile::update() {
  GameObject::update();
  lifetime -= gameContext.frameDelta;
  if (lifetime <= 0.0f) kill();
  return 0;
}

int Projectile::draw() {
  drawWireSphereWithGhosts(*this, 4, 4);
  return 0;
}

int Projectile::collide(GameObject* other) {
  if (other->typeId() == ObjectTypeAsteroid) kill();
  return 0;
}
