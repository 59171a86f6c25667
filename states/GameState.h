// A screen of the game. The current state owns the list of objects in the playfield,
// newest first: its update moves them and reaps the dead, its draw draws the live ones.
// switchState replaces the current state, releasing its objects or handing them over.
#pragma once

#include <cstdint>

#include "engine/qe.h"

class GameObject;

enum class StateEvent : uint8_t {
  created = 0,  // sent by registration, before the kind has set itself up
  killed = 1,   // sent by kill, after the object was marked dead
};

// States, like objects, are freed without running a destructor: keep them trivially
// destructible.
class GameState : public qe {
 public:
  // Adopts a handed-over list; with null keeps the state's own.
  virtual int enter(GameObject* handedOver);
  // Updates each live object and reaps the dead ones.
  virtual int update();
  // Draws each live object, in list order.
  virtual int draw();
  // Releases the objects unless kept, then the state itself. Touch nothing of the state
  // afterwards.
  virtual void destroy(bool keepObjects);
  virtual int onEvent(StateEvent kind, GameObject* object);

  GameObject* objects = nullptr;

 protected:
  GameState() = default;
  ~GameState() = default;
};

// Makes newState current, destroying the old state first (with its objects, unless kept,
// in which case they are handed to newState's enter). Returns 1 and changes nothing when
// newState is null. A state that calls this from its own operation must return at once.
int switchState(GameState* newState, bool keepObjects);
