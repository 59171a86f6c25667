// A bare state and a bare object for the tests of objects and of the state framework. The
// state runs none of the play rules: it only writes each event it receives as a line of one
// log, "created ship2" or "killed proj3", with the details the test asked for.
#pragma once

#include <string>
#include <vector>

#include "objects/GameObject.h"
#include "states/GameState.h"

class RecordingState : public GameState {
 public:
  // What a line tells besides the event and the object's name.
  enum Details : unsigned {
    NameOnly = 0,
    Radius = 1u << 0,  // " r=35": the radius when the event arrived, in whole units
    Dead = 1u << 1,    // " dead" when the object is marked dead by then
    Sounds = 1u << 2,  // ahead of the line, "sound fire" for each sound played since the last
  };

  explicit RecordingState(unsigned details = NameOnly) : details_(details) {}

  int enter(GameObject* handedOver) override;
  int onEvent(StateEvent kind, GameObject* object) override;

  bool entered = false;
  GameObject* enteredWith = nullptr;

  // Shared by every recording state, so that a hand-over keeps one log, and kept outside them
  // because states are freed without running a destructor.
  static inline std::vector<std::string> log;
  static inline std::vector<GameObject*> created;  // in the order they were announced

  // Adds a line for each sound the fake platform played since the last one logged.
  static void logSounds();
  // Empties the log and the created list; the sounds played so far count as logged.
  static void forget();

 private:
  static inline size_t soundsLogged_ = 0;
  unsigned details_;
};

// An object of no particular kind (type id 0): the base motion step and the ghost rule.
class PlainObject : public GameObject {
 public:
  PlainObject() { spawn(); }
};
