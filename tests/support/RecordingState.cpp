/*
 * Keeps one shared log of created and killed objects, with played sounds slotted in where they
 * happened. Each event first catches up on the sounds not yet logged, if asked to, then adds its
 * own line.
 */
#include "support/RecordingState.h"

#include "support/fakePlatform.h"

int RecordingState::enter(GameObject* handedOver) {
  entered = true;
  enteredWith = handedOver;
  return GameState::enter(handedOver);
}

int RecordingState::onEvent(StateEvent kind, GameObject* object) {
  if (details_ & Sounds) logSounds();
  std::string line =
      (kind == StateEvent::created ? "created " : "killed ") + std::string(object->name);
  if (details_ & Radius) line += " r=" + std::to_string(static_cast<int>(object->radius));
  if ((details_ & Dead) && object->dead) line += " dead";
  log.push_back(line);
  if (kind == StateEvent::created) created.push_back(object);
  return 0;
}

void RecordingState::logSounds() {
  const std::vector<std::string>& played = fakeplatform::state().soundsPlayed;
  if (soundsLogged_ > played.size()) soundsLogged_ = 0;  // the list was emptied since
  for (; soundsLogged_ < played.size(); ++soundsLogged_)
    log.push_back("sound " + played[soundsLogged_]);
}

void RecordingState::forget() {
  log.clear();
  created.clear();
  // Set to the current size, not zero: after three sounds, the next one logged is the fourth.
  soundsLogged_ = fakeplatform::state().soundsPlayed.size();
}
