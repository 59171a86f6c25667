#include "objects/GameObject.h"

#include "game/GameContext.h"
#include "states/GameState.h"

int GameObject::spawn() {
  GameState* state = gameContext.currentState;
  if (!state) return -1;
  ++gameContext.serial;
  szfmt(name, 16, "%s%d", typeName(), gameContext.serial);
  next = state->objects;
  state->objects = this;
  transform.setIdentity();
  state->onEvent(StateEvent::created, this);
  return 0;
}

namespace {

// One axis of the motion step. With wrapping on, the centre wraps into (low, high]; with it
// off, wrapping switches on once the whole object lies inside. Returns whether it wrapped.
bool wrapAxis(float& coordinate, bool& wraps, float radius, float low, float high, float period) {
  if (!wraps) {
    // Switching on does not wrap in the same step.
    if (coordinate - radius > low && coordinate + radius <= high) wraps = true;
    return false;
  }
  if (coordinate <= low) {
    coordinate += period;
    return true;
  }
  if (coordinate > high) {
    coordinate -= period;
    return true;
  }
  return false;
}

}  // namespace

int GameObject::update() {
  float dt = gameContext.frameDelta;
  Float3& p = transform.position;
  prevPosition = p;
  p += velocity * dt;
  // After a wrap the previous position moves with it, so the swept path is always this
  // frame's own displacement and never spans the playfield.
  if (wrapAxis(p.x, wrapX, radius, PlayfieldLeft, PlayfieldRight, PlayfieldWidth)) {
    prevPosition = p - velocity * dt;
  }
  if (wrapAxis(p.y, wrapY, radius, PlayfieldTop, PlayfieldBottom, PlayfieldHeight)) {
    prevPosition = p - velocity * dt;
  }
  return 0;
}

int GameObject::draw() { return 0; }

int GameObject::kill() {
  dead = true;
  if (gameContext.currentState) gameContext.currentState->onEvent(StateEvent::killed, this);
  return 0;
}

int GameObject::collide(GameObject*) { return 0; }
const char* GameObject::typeName() const { return "object"; }
int GameObject::typeId() const { return ObjectTypeObject; }

void GameObject::release() {
  if (GameState* state = gameContext.currentState) {
    for (GameObject** link = &state->objects; *link; link = &(*link)->next) {
      if (*link == this) {
        *link = next;
        break;
      }
    }
  }
  next = nullptr;
  qe::operator delete(this);
}

GhostOffsets GameObject::ghostOffsets() const {
  GhostOffsets offsets;
  const Float3& p = transform.position;
  if (wrapX) {
    if (p.x - radius < PlayfieldLeft) {
      offsets.dx = PlayfieldWidth;
    } else if (p.x + radius > PlayfieldRight) {
      offsets.dx = -PlayfieldWidth;
    }
  }
  if (wrapY) {
    if (p.y - radius < PlayfieldTop) {
      offsets.dy = PlayfieldHeight;
    } else if (p.y + radius > PlayfieldBottom) {
      offsets.dy = -PlayfieldHeight;
    }
  }
  return offsets;
}
