// What the keys and the pads' controls do: one table, which the core applies to the
// platform's key and pad events and which --help and the docs print.
#pragma once

#include <string>
#include <vector>

#include "engine/platform.h"

namespace engine::controls {

enum class Action {
  None,         // nothing for the loop to do (no row says it)
  Hold,         // holds the row's button while the key or control is down
  Pause,        // pauses, or resumes
  Mute,         // mutes all sound, or brings it back
  FullScreen,   // full screen, or back to the window
  PauseOrQuit,  // pauses; once paused, ends the run
};

// One row: a key or one pad control, and what it does. Pause, mute, full screen and quit act
// when the key goes down; a hold lasts as long as the key or control is down.
struct Binding {
  bool pad = false;  // a pad's control, else a key
  platform::Key key = platform::Key::Up;
  platform::PadControl control = platform::PadControl::StickLeft;
  Action action = Action::Hold;
  int button = -1;        // for Hold: the engine button id
  const char* does = "";  // what it does, for --help and the docs
};

const std::vector<Binding>& bindings();
// How --help and the docs name a key or a pad's control.
const char* keyName(platform::Key key);
const char* controlName(platform::PadControl control);
const char* nameOf(const Binding& binding);

// Applies a key or pad event. A button is held by the keyboard while any key bound to it is
// down, and by the pads while any control bound to it is; while a replay plays, those holds
// are followed but reach no button (the replay's own are all it has). Returns the action the
// loop is to carry out: one bound to the key that went down, else None.
Action apply(const platform::Event& event, bool replaying);
// Forgets every key and control held.
void reset();

// The rows that do one same thing, one after another, as --help and the docs list them: the
// index of the first and one past the last of each group, keys first, then the pads'.
struct Group {
  size_t first = 0;
  size_t end = 0;
};
std::vector<Group> groups(bool pad);
// The names of a group's keys or controls, "P, Pause".
std::string groupNames(const Group& group);

// What --help prints of them: the keys, then the gamepad's.
std::string helpText();

}  // namespace engine::controls
