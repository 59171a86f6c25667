/*
 * Carries the object list through frames and state changes: update walks it by link, so that dead
 * objects can be cut out mid-walk, and switchState passes it on or has it freed.
 */
#include "states/GameState.h"

#include "game/GameContext.h"
#include "objects/GameObject.h"

int GameState::enter(GameObject* handedOver) {
  if (handedOver) objects = handedOver;
  return 0;
}

int GameState::update() {
  GameObject** link = &objects;
  while (GameObject* object = *link) {
    if (!object->dead) object->update();
    // Objects registered during the update went in at the head, in front of this one:
    // find the link that leads here now.
    while (*link != object) link = &(*link)->next;
    // Tested after the update, so an object that dies in its own update is freed in the same pass.
    if (object->dead) {
      *link = object->next;
      object->next = nullptr;
      object->release();
    } else {
      link = &object->next;
    }
  }
  return 0;
}

int GameState::draw() {
  for (GameObject* object = objects; object; object = object->next) {
    if (!object->dead) object->draw();
  }
  return 0;
}

// With keepObjects the caller must already hold the list's head, or the objects are lost.
void GameState::destroy(bool keepObjects) {
  if (!keepObjects) {
    while (GameObject* object = objects) {
      objects = object->next;
      object->next = nullptr;
      object->release();
    }
  }
  if (gameContext.currentState == this) gameContext.currentState = nullptr;
  qe::operator delete(this);
}

int GameState::onEvent(StateEvent, GameObject*) { return 0; }

int switchState(GameState* newState, bool keepObjects) {
  if (!newState) return 1;
  GameObject* handedOver = nullptr;
  if (GameState* old = gameContext.currentState) {
    if (keepObjects) handedOver = old->objects;
    old->destroy(keepObjects);
  }
  // Made current before enter runs, because objects created there register with the current state.
  gameContext.currentState = newState;
  newState->enter(handedOver);
  return 0;
}
