// The keys, the pads' controls and the touch controls: what each does, and the holds they make
// of the buttons. The platform reports them by name only; this is where they take a meaning.
#include "engine/core/controls.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/qe.h"

namespace engine::controls {

namespace {

using platform::Key;
using platform::PadControl;
using platform::TouchControl;

// The row's device and action stay at Binding's own defaults. The key table leans on both:
// buttonHeld counts a row only when its device matches and its action is Action::Hold.
Binding key(Key key, int button, const char* does) {
  Binding row;
  row.key = key;
  row.button = button;
  row.does = does;
  return row;
}

Binding key(Key key, Action action, const char* does) {
  Binding row;
  row.key = key;
  row.action = action;
  row.does = does;
  return row;
}

Binding pad(PadControl control, int button, const char* does) {
  Binding row;
  row.device = Device::Pad;
  row.control = control;
  row.button = button;
  row.does = does;
  return row;
}

Binding touch(TouchControl control, int button, const char* does) {
  Binding row;
  row.device = Device::Touch;
  row.touch = control;
  row.button = button;
  row.does = does;
  return row;
}

// The -1 stands for no button. Nothing reads it, since apply and buttonHeld look at a row's button
// only when its action is Hold.
Binding touch(TouchControl control, Action action, const char* does) {
  Binding row = touch(control, -1, does);
  row.action = action;
  return row;
}

constexpr const char* Pauses = "pause, and resume";
// The title screen's word for it, with the button's.
constexpr const char* Thrusts = "accelerate (thrust)";

// In the order --help and the docs list them; rows that do the same thing stand together.
const std::vector<Binding> Bindings = {
    key(Key::Up, QeButtonFire, "fire"),
    key(Key::Down, QeButtonThrust, Thrusts),
    key(Key::Left, QeButtonTurnLeft, "turn left"),
    key(Key::Right, QeButtonTurnRight, "turn right"),
    key(Key::Space, QeButtonStart, "start a game (title and game-over screens)"),
    key(Key::R, QeButtonReset, "reset to the title screen, at any time"),
    key(Key::P, Action::Pause, Pauses),
    key(Key::Pause, Action::Pause, Pauses),
    key(Key::M, Action::Mute, "mute all sound, and unmute"),
    key(Key::F11, Action::FullScreen, "full screen, and back to the window"),
    key(Key::Escape, Action::PauseOrQuit,
        "pause; quit when paused (Ctrl-C in the terminal quits at once)"),
    pad(PadControl::StickLeft, QeButtonTurnLeft, "turn left"),
    pad(PadControl::DpadLeft, QeButtonTurnLeft, "turn left"),
    pad(PadControl::StickRight, QeButtonTurnRight, "turn right"),
    pad(PadControl::DpadRight, QeButtonTurnRight, "turn right"),
    pad(PadControl::South, QeButtonFire, "fire"),
    pad(PadControl::East, QeButtonThrust, Thrusts),
    pad(PadControl::Start, QeButtonStart, "start a game"),
    pad(PadControl::Back, QeButtonReset, "reset to the title screen"),
    touch(TouchControl::LeftArrow, QeButtonTurnLeft, "turn left"),
    touch(TouchControl::RightArrow, QeButtonTurnRight, "turn right"),
    touch(TouchControl::UpArrow, QeButtonThrust, Thrusts),
    touch(TouchControl::RoundButton, QeButtonFire, "fire"),
    touch(TouchControl::Picture, QeButtonStart, "start a game (title and game-over screens)"),
    touch(TouchControl::PauseButton, Action::Pause, Pauses),
};

// Indexed by the value of platform::Key, so the order must follow that enumeration and not the
// Bindings table. A name too few still compiles and leaves a null pointer at the end, which
// groupNames would then append to a string.
constexpr const char* KeyNames[platform::KeyCount] = {
    "Up", "Down", "Left", "Right", "Space", "R", "P", "M", "Pause", "Esc", "F11",
};

// Indexed by the value of platform::PadControl, under the same rule of order as KeyNames.
constexpr const char* ControlNames[platform::PadControlCount] = {
    "stick left",
    "stick right",
    "d-pad left",
    "d-pad right",
    "A (bottom face button; cross)",
    "B (right face button; circle)",
    "Start",
    "Back (Select, Share)",
};

constexpr const char* TouchNames[platform::TouchControlCount] = {
    "left arrow", "right arrow", "up arrow", "round button", "pause button", "a tap on the picture",
};

// Which physical controls are down, one flag for each, indexed by enumerator value. Buttons are
// not kept here: whether one is held is worked out from these flags through Bindings.
struct Held {
  std::array<bool, platform::KeyCount> keys{};
  std::array<bool, platform::PadControlCount> controls{};
  std::array<bool, platform::TouchControlCount> touches{};
};

Held held;

// Only the argument that belongs to the device is used; the others may hold anything. It returns a
// reference because apply writes through it as well as reading.
bool& heldFlag(Device device, Key key, PadControl control, TouchControl touched) {
  switch (device) {
    case Device::Pad:
      return held.controls[static_cast<size_t>(control)];
    case Device::Touch:
      return held.touches[static_cast<size_t>(touched)];
    case Device::Key:
      break;
  }
  return held.keys[static_cast<size_t>(key)];
}

bool isDown(const Binding& row) { return heldFlag(row.device, row.key, row.control, row.touch); }

// The device of an event, and whether it says its control went down; false for an event of
// none of them.
bool deviceOf(const platform::Event& event, Device& device, bool& down) {
  using Kind = platform::Event::Kind;
  // An event of another kind leaves device and down as the caller set them, so they mean something
  // only after a true result.
  switch (event.kind) {
    case Kind::KeyDown:
    case Kind::KeyUp:
      device = Device::Key;
      down = event.kind == Kind::KeyDown;
      return true;
    case Kind::PadDown:
    case Kind::PadUp:
      device = Device::Pad;
      down = event.kind == Kind::PadDown;
      return true;
    case Kind::TouchDown:
    case Kind::TouchUp:
      device = Device::Touch;
      down = event.kind == Kind::TouchDown;
      return true;
    default:
      return false;
  }
}

// The device is compared first because a row and an event carry a field for each device, and only
// the one for their own device says anything.
bool boundTo(const Binding& row, const platform::Event& event, Device device) {
  if (row.device != device) return false;
  switch (device) {
    case Device::Pad:
      return row.control == event.control;
    case Device::Touch:
      return row.touch == event.touch;
    case Device::Key:
      break;
  }
  return row.key == event.key;
}

// Each device holds buttons under its own source, which is why buttonHeld asks about one device at
// a time: the left key and the d-pad's left are reported to input separately.
ButtonSource sourceOf(Device device) {
  switch (device) {
    case Device::Pad:
      return ButtonSource::Pad;
    case Device::Touch:
      return ButtonSource::Touch;
    case Device::Key:
      break;
  }
  return ButtonSource::Keyboard;
}

// Whether any control of the device bound to the button is down.
bool buttonHeld(int button, Device device) {
  for (const Binding& row : Bindings) {
    if (row.device == device && row.action == Action::Hold && row.button == button && isDown(row)) {
      return true;
    }
  }
  return false;
}

}  // namespace

const std::vector<Binding>& bindings() { return Bindings; }

const char* keyName(Key key) { return KeyNames[static_cast<size_t>(key)]; }
const char* controlName(PadControl control) { return ControlNames[static_cast<size_t>(control)]; }
const char* touchName(TouchControl touched) { return TouchNames[static_cast<size_t>(touched)]; }
const char* nameOf(const Binding& row) {
  switch (row.device) {
    case Device::Pad:
      return controlName(row.control);
    case Device::Touch:
      return touchName(row.touch);
    case Device::Key:
      break;
  }
  return keyName(row.key);
}

const char* doesHere(const Binding& row) {
  // The loop makes the key that would quit a pause key there.
  if (row.action == Action::PauseOrQuit && !platform::canQuit()) return Pauses;
  return row.does;
}

// Turns one event into button changes, made at once through input::apply, and at most one action,
// returned for the caller to carry out. The held flags and actions work during a replay too; only
// the button changes are dropped.
Action apply(const platform::Event& event, bool replaying) {
  Device device = Device::Key;
  bool down = false;
  if (!deviceOf(event, device, down)) return Action::None;
  bool& flag = heldFlag(device, event.key, event.control, event.touch);
  // A control reported down again while already down, as a repeating key may be, must not pause or
  // mute a second time.
  if (flag == down) return Action::None;
  // Left out while the others are asked: the button changes only where none of them holds it.
  flag = false;
  // With the stick held left, pressing the d-pad's left changes nothing, as buttonHeld still finds
  // the stick. Letting go of the stick then changes nothing either, and the turn ends only when
  // the d-pad is released too.
  Action action = Action::None;
  for (const Binding& row : Bindings) {
    if (!boundTo(row, event, device)) continue;
    if (row.action != Action::Hold) {
      // Actions happen on the press alone, and the first bound row that has one wins.
      if (down && action == Action::None) action = row.action;
    } else if (!buttonHeld(row.button, device) && !replaying) {
      // A replay's buttons are all in it: the player's would make another game.
      input::apply(row.button, sourceOf(device), down);
    }
  }
  // Set only after the loop, since buttonHeld had to answer without this control.
  flag = down;
  return action;
}

// Clears the flags without telling input, so no button is released by this. The later release of a
// control that was down finds its flag already false and is ignored by apply.
void reset() { held = Held{}; }

// The lambda is generic because the three arrays differ in length and so in type.
bool anyHeld() {
  const auto down = [](const auto& flags) {
    return std::any_of(flags.begin(), flags.end(), [](bool flag) { return flag; });
  };
  return down(held.keys) || down(held.controls) || down(held.touches);
}

// Groups are half-open ranges of indexes into Bindings: P and Pause, at 6 and 7, become {6, 8}.
std::vector<Group> groups(Device device) {
  std::vector<Group> found;
  for (size_t i = 0; i < Bindings.size(); ++i) {
    if (Bindings[i].device != device) continue;
    // Only neighbours join. Where the platform cannot quit, Escape reads the same as P and Pause
    // but keeps its own line, because M and F11 stand between. The text is compared, not the
    // pointers, as equal literals need not share an address.
    const bool joins = !found.empty() && found.back().end == i &&
                       std::string(doesHere(Bindings[i])) == doesHere(Bindings[found.back().first]);
    if (joins) {
      found.back().end = i + 1;
    } else {
      found.push_back({i, i + 1});
    }
  }
  return found;
}

std::string groupNames(const Group& group) {
  std::string names;
  for (size_t i = group.first; i < group.end; ++i) {
    if (i > group.first) names += ", ";
    names += nameOf(Bindings[i]);
  }
  return names;
}

// The first row can speak for its group, since groups joins only rows whose text is the same.
std::vector<HelpRow> helpRows(Device device) {
  std::vector<HelpRow> rows;
  for (const Group& group : groups(device)) {
    rows.push_back({groupNames(group), doesHere(Bindings[group.first])});
  }
  return rows;
}

std::string helpText() {
  const struct {
    Device device;
    const char* heading;
  } devices[] = {
      {Device::Key, "Keys:\n"}, {Device::Pad, "\nGamepad:\n"}, {Device::Touch, "\nTouch:\n"}};
  std::string text;
  for (const auto& shown : devices) {
    // Touch is last in the list and each later heading brings its own blank line, so skipping it
    // leaves no gap.
    if (shown.device == Device::Touch && !platform::showsTouchControls()) continue;
    text += shown.heading + helpColumns(helpRows(shown.device));
  }
  return text;
}

}  // namespace engine::controls
