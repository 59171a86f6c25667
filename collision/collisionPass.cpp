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

// What the pair tests read of an object: where it is, whether it wraps, and the box it
// sweeps this frame.
struct Footprint {
  float x, y;
  bool wrapX, wrapY;
  float lowX, highX, lowY, highY;
};

Footprint footprintOf(const GameObject& object) {
  const Float3& p = object.prevPosition;
  const Float3& n = object.transform.position;
  float r = object.radius;
  return {n.x,
          n.y,
          object.wrapX,
          object.wrapY,
          std::min(p.x, n.x) - r,
          std::max(p.x, n.x) + r,
          std::min(p.y, n.y) - r,
          std::max(p.y, n.y) + r};
}

// The shift that brings `second` to `first`'s side of a seam both of them wrap across.
// Strictly more than half a period apart: exactly half gets no shift.
Float3 wrapOffset(const Footprint& first, const Footprint& second) {
  Float3 offset;
  float dx = first.x - second.x;
  if (std::fabs(dx) > CollisionHalfPeriodX && first.wrapX && second.wrapX) {
    offset.x = second.x < first.x ? PlayfieldWidth : -PlayfieldWidth;
  }
  float dy = first.y - second.y;
  if (std::fabs(dy) > CollisionHalfPeriodY && first.wrapY && second.wrapY) {
    offset.y = second.y < first.y ? PlayfieldHeight : -PlayfieldHeight;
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

// The same test on boxes worked out once per frame: the same sums, so the same answers.
bool boxesOverlap(const Footprint& first, const Footprint& second, const Float3& shift) {
  return second.highX + shift.x >= first.lowX && second.lowX + shift.x <= first.highX &&
         second.highY + shift.y >= first.lowY && second.lowY + shift.y <= first.highY;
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

using Query = bool (*)(const GameObject& first, const GameObject& second, const Float3& offset);

// The kinds of pair that can touch, lower type id first, each with the query that decides
// whether it did. Every other pair passes through.
struct Meeting {
  int first;
  int second;
  Query query;
};

constexpr Meeting Meetings[] = {
    {ObjectTypeShip, ObjectTypeAsteroid, shipMeetsRock},
    {ObjectTypeAsteroid, ObjectTypeProjectile, rockMeetsShot},
};

// The query for a pair of type ids, lower first; null for a pair that passes through.
constexpr Query queryFor(int first, int second) {
  for (const Meeting& m : Meetings) {
    if (m.first == first && m.second == second) return m.query;
  }
  return nullptr;
}

// The walk below sorts the live objects into rocks and the rest and pairs only across the
// two groups. That pairs the kinds of the table and no others only while each of its pairs
// has exactly one rock in it; and it looks the query up lower id first, as the table is kept.
constexpr int GroupedKind = ObjectTypeAsteroid;

constexpr bool meetingsSuitTheGroups() {
  for (const Meeting& m : Meetings) {
    if ((m.first == GroupedKind) == (m.second == GroupedKind)) return false;
    if (m.first >= m.second) return false;
  }
  return true;
}
static_assert(meetingsSuitTheGroups(),
              "each kind of pair that meets needs one rock in it and its lower type id first");

// Whether an object of this kind can touch anything at all.
constexpr bool takesPart(int typeId) {
  for (const Meeting& m : Meetings) {
    if (m.first == typeId || m.second == typeId) return true;
  }
  return false;
}

// The narrow phase of a pair whose boxes overlap, lower type id first, and on a hit both
// reactions.
bool touch(GameObject* a, GameObject* b, Query query, const Float3& offset) {
  if (!query(*a, *b, offset)) return false;
  a->collide(b);
  b->collide(a);
  return true;
}

// Rocks meet shots and ships, and nothing else meets anything, so the pass sorts the live
// objects once into rocks and the rest, in list order, and pairs only across the two: most
// pairs (rock and rock, anything and the HUD) are never looked at. Fixed storage, so a frame
// allocates nothing; a longer list takes the plain walk over every pair.
struct Candidate {
  GameObject* object;
  int position;  // in the list, for the list's order across the two groups
  int typeId;
  Footprint at;
};

Candidate rocks[CollisionGroupCapacity];
Candidate partners[CollisionGroupCapacity];  // shots and ships

// Tests `a` against the group's candidates from `first` on, in order, until `a` dies.
void meetGroup(const Candidate& a, const Candidate* group, int first, int count) {
  for (int k = first; k < count; ++k) {
    const Candidate& b = group[k];
    const Candidate& low = a.typeId < b.typeId ? a : b;
    const Candidate& high = a.typeId < b.typeId ? b : a;
    Float3 offset = wrapOffset(low.at, high.at);
    // The box test has no effects, so it may go before the look at b's dead flag.
    if (!boxesOverlap(low.at, high.at, offset) || b.object->dead) continue;
    touch(low.object, high.object, queryFor(low.typeId, high.typeId), offset);
    if (a.object->dead) return;
  }
}

void passOverEveryPair(GameState& state) {
  for (GameObject* a = state.objects; a; a = a->next) {
    if (a->dead) continue;
    for (GameObject* b = a->next; b; b = b->next) {
      if (!b->dead) collidePair(a, b);
      if (a->dead) break;
    }
  }
}

}  // namespace

bool kindsCanTouch(int typeIdA, int typeIdB) {
  return typeIdA < typeIdB ? queryFor(typeIdA, typeIdB) : queryFor(typeIdB, typeIdA);
}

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
  Query query = queryFor(aId, bId);
  if (!query) return false;
  Footprint aAt = footprintOf(*a);
  Footprint bAt = footprintOf(*b);
  Float3 offset = wrapOffset(aAt, bAt);
  return boxesOverlap(aAt, bAt, offset) && touch(a, b, query, offset);
}

int collisionPass() {
  GameState* state = gameContext.currentState;
  if (!state) return 0;
  int rockCount = 0;
  int partnerCount = 0;
  int position = 0;
  for (GameObject* o = state->objects; o; o = o->next, ++position) {
    if (o->dead) continue;
    int id = o->typeId();
    if (!takesPart(id)) continue;
    bool rock = id == GroupedKind;
    int& count = rock ? rockCount : partnerCount;
    if (count == CollisionGroupCapacity) {
      passOverEveryPair(*state);
      return 0;
    }
    Candidate& slot = (rock ? rocks : partners)[count++];
    slot.object = o;
    slot.position = position;
    slot.typeId = id;
    slot.at = footprintOf(*o);
  }
  // In list order: each candidate meets the other group's candidates that come after it.
  int r = 0;
  int p = 0;
  while (r < rockCount || p < partnerCount) {
    bool rockNext =
        p == partnerCount || (r < rockCount && rocks[r].position < partners[p].position);
    if (rockNext) {
      const Candidate& rock = rocks[r++];
      if (!rock.object->dead) meetGroup(rock, partners, p, partnerCount);
    } else {
      const Candidate& partner = partners[p++];
      if (!partner.object->dead) meetGroup(partner, rocks, r, rockCount);
    }
  }
  return 0;
}
