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

int GameObject::update() {
  float dt = gameContext.frameDelta;
  Float3& p = transform.position;
  prevPosition = p;
  p += velocity * dt;
  if (wrapX) {
    if (p.x <= PlayfieldLeft) {
      p.x += PlayfieldWidth;
      prevPosition = p - velocity * dt;
    } else if (p.x > PlayfieldRight) {
      p.x -= PlayfieldWidth;
      prevPosition = p - velocity * dt;
    }
  } else if (p.x - radius > PlayfieldLeft && p.x + radius <= PlayfieldRight) {
    wrapX = true;  // wholly inside for the first time: wraps from the next step on
  }
  if (wrapY) {
    if (p.y <= PlayfieldTop) {
      p.y += PlayfieldHeight;
      prevPosition = p - velocity * dt;
    } else if (p.y > PlayfieldBottom) {
      p.y -= PlayfieldHeight;
      prevPosition = p - velocity * dt;
    }
  } else if (p.y - radius > PlayfieldTop && p.y + radius <= PlayfieldBottom) {
    wrapY = true;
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
