// What the keys, the pads' controls and the touch screen's controls do: one table, which the
// core applies to the platform's key, pad and touch events and which --help and the docs print.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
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

// The three kinds of control, each a device of its own: its holds merge with the others'.
enum class Device { Key, Pad, Touch };

// One row: a key, one pad control or one touch control, and what it does. Pause, mute, full
// screen and quit act when the control goes down; a hold lasts as long as it is down.
struct Binding {
  Device device = Device::Key;
  platform::Key key = platform::Key::Up;
  platform::PadControl control = platform::PadControl::StickLeft;
  platform::TouchControl touch = platform::TouchControl::LeftArrow;
  Action action = Action::Hold;
  int button = -1;        // for Hold: the engine button id
  const char* does = "";  // what it does, for --help and the docs
};

const std::vector<Binding>& bindings();
// How --help and the docs name a key, a pad's control or a touch control.
const char* keyName(platform::Key key);
const char* controlName(platform::PadControl control);
const char* touchName(platform::TouchControl touch);
const char* nameOf(const Binding& binding);
// What a row does on this platform: its words, but where the program cannot quit, a key that
// would quit pauses and resumes.
const char* doesHere(const Binding& binding);

// Applies a key, pad or touch event. A button is held by the keyboard while any key bound to it
// is down, by the pads while any control bound to it is, and by the touch screen while any of
// its controls bound to it is; while a replay plays, those holds are followed but reach no
// button (the replay's own are all it has). Returns the action the loop is to carry out: one
// bound to the control that went down, else None.
Action apply(const platform::Event& event, bool replaying);
// Forgets every key and control held.
void reset();
// Whether any key, pad control or touch control is held now.
bool anyHeld();

// The rows of a device that do one same thing, one after another, as --help and the docs list
// them: the index of the first and one past the last of each group.
struct Group {
  size_t first = 0;
  size_t end = 0;
};
std::vector<Group> groups(Device device);
// The names of a group's keys or controls, "P, Pause".
std::string groupNames(const Group& group);

// A device's groups as --help lists them: the names, and what they do here.
std::vector<HelpRow> helpRows(Device device);

// What --help prints of them: the keys, then the gamepad's, then, where the platform shows
// touch controls, theirs.
std::string helpText();

}  // namespace engine::controls
