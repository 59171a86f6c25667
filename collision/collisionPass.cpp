#include "collision/collisionPass.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/qe.h"
#include "game/GameContext.h"
#include "objects/GameObject.h"
#include "objects/Ship.h"
#include "states/GameState.h"

namespace {

// The shift that brings `second` to `first`'s side of a seam both of them wrap across.
// Strictly more than half a period apart: exactly half gets no shift.
Float3 wrapOffset(const GameObject& first, const GameObject& second) {
  Float3 offset;
  const Float3& p = first.transform.position;
  const Float3& q = second.transform.position;
  float dx = p.x - q.x;
  if (std::fabs(dx) > CollisionHalfPeriodX && first.wrapX && second.wrapX) {
    offset.x = q.x < p.x ? PlayfieldWidth : -PlayfieldWidth;
  }
  float dy = p.y - q.y;
  if (std::fabs(dy) > CollisionHalfPeriodY && first.wrapY && second.wrapY) {
    offset.y = q.y < p.y ? PlayfieldHeight : -PlayfieldHeight;
  }
  return offset;
}

bool axisOverlaps(float firstPrev, float firstNow, float firstRadius, float secondPrev,
                  float secondNow, float secondRadius, float shift) {
  float firstLow = std::min(firstPrev, firstNow) - firstRadius;
  float firstHigh = std::max(firstPrev, firstNow) + firstRadius;
  float secondLow = std::min(secondPrev, secondNow) - secondRadius + shift;
  float secondHigh = std::max(secondPrev, secondNow) + secondRadius + shift;
  return secondHigh >= firstLow && secondLow <= firstHigh;
}

// Seen from the rock, the shot runs along a segment; it hits when that comes within the sum
// of the radii of the rock's centre.
bool rockMeetsShot(const GameObject& rock, const GameObject& shot, const Float3& offset) {
  Float3 start = (shot.prevPosition - rock.prevPosition) + offset;
  Float3 end = (shot.transform.position - rock.transform.position) + offset;
  Float3 centre;
  float reach = rock.radius + shot.radius;
  float reachSquared = reach * reach;
  return qeColSegSphere(0, 0, 0, start.data(), end.data(), centre.data(), reachSquared) >= 0;
}

// Seen from the ship, the rock sweeps as a sphere past the ship's mesh, turned as the ship is.
bool shipMeetsRock(const GameObject& ship, const GameObject& rock, const Float3& offset) {
  Float3 start = (rock.prevPosition - ship.prevPosition) + offset;
  Float3 end = (rock.transform.position - ship.transform.position) + offset;
  M12f turned = ship.transform;
  turned.position = Float3();
  return qeColSweptSphere(0, start.data(), end.data(), rock.radius, turned.data(),
                          shipMesh.vertexCount, shipMesh.faceCount, shipMesh.vertices[0].data(),
                          shipMesh.faces) >= 0;
}

}  // namespace

bool sweptBoxesOverlap(const GameObject* a, const GameObject* b, const Float3* offset) {
  Float3 shift = offset ? *offset : Float3();
  const Float3& ap = a->prevPosition;
  const Float3& an = a->transform.position;
  const Float3& bp = b->prevPosition;
  const Float3& bn = b->transform.position;
  return axisOverlaps(ap.x, an.x, a->radius, bp.x, bn.x, b->radius, shift.x) &&
         axisOverlaps(ap.y, an.y, a->radius, bp.y, bn.y, b->radius, shift.y);
}

bool collidePair(GameObject* a, GameObject* b) {
  if (!a || !b) return false;
  int aId = a->typeId();
  int bId = b->typeId();
  if (aId > bId) {
    std::swap(a, b);
    std::swap(aId, bId);
  }
  bool rockAndShot = aId == ObjectTypeAsteroid && bId == ObjectTypeProjectile;
  bool shipAndRock = aId == ObjectTypeShip && bId == ObjectTypeAsteroid;
  if (!rockAndShot && !shipAndRock) return false;
  Float3 offset = wrapOffset(*a, *b);
  if (!sweptBoxesOverlap(a, b, &offset)) return false;
  bool hit = rockAndShot ? rockMeetsShot(*a, *b, offset) : shipMeetsRock(*a, *b, offset);
  if (!hit) return false;
  a->collide(b);
  b->collide(a);
  return true;
}

int collisionPass() {
  GameState* state = gameContext.currentState;
  if (!state) return 0;
  for (GameObject* a = state->objects; a; a = a->next) {
    if (a->dead) continue;
    for (GameObject* b = a->next; b; b = b->next) {
      if (!b->dead) collidePair(a, b);
      if (a->dead) break;
    }
  }
  return 0;
}
