// The keys and the pads' controls: what each does, and the holds they make of the buttons.
// The platform reports keys and controls by name only; this is where they take a meaning.
#include "engine/core/controls.h"

#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/qe.h"

namespace engine::controls {

namespace {

using platform::Key;
using platform::PadControl;

// Leaves the action at its default, Hold, which is what sends the row to its button in apply.
Binding key(Key key, int button, const char* does) {
  Binding row;
  row.key = key;
  row.button = button;
  row.does = does;
  return row;
}

// Leaves button at -1. That is never read for such a row, since apply and buttonHeld look at the
// button only where the action is Hold.
Binding key(Key key, Action action, const char* does) {
  Binding row;
  row.key = key;
  row.action = action;
  row.does = does;
  return row;
}

// The row's key stays at its default, Up, so pad has to be tested before key is read, as isDown
// and boundTo do.
Binding pad(PadControl control, int button, const char* does) {
  Binding row;
  row.pad = true;
  row.control = control;
  row.button = button;
  row.does = does;
  return row;
}

// In the order --help and the docs list them; rows that do the same thing stand together.
const std::vector<Binding> Bindings = {
    key(Key::Up, QeButtonFire, "fire"),
    key(Key::Down, QeButtonThrust, "thrust"),
    key(Key::Left, QeButtonTurnLeft, "turn left"),
    key(Key::Right, QeButtonTurnRight, "turn right"),
    key(Key::Space, QeButtonStart, "start a game (title and game-over screens)"),
    key(Key::R, QeButtonReset, "reset to the title screen, at any time"),
    key(Key::P, Action::Pause, "pause, and resume"),
    key(Key::Pause, Action::Pause, "pause, and resume"),
    key(Key::M, Action::Mute, "mute all sound, and unmute"),
    key(Key::F11, Action::FullScreen, "full screen, and back to the window"),
    key(Key::Escape, Action::PauseOrQuit,
        "pause; quit when paused (Ctrl-C in the terminal quits at once)"),
    pad(PadControl::StickLeft, QeButtonTurnLeft, "turn left"),
    pad(PadControl::DpadLeft, QeButtonTurnLeft, "turn left"),
    pad(PadControl::StickRight, QeButtonTurnRight, "turn right"),
    pad(PadControl::DpadRight, QeButtonTurnRight, "turn right"),
    pad(PadControl::South, QeButtonFire, "fire"),
    pad(PadControl::East, QeButtonThrust, "thrust"),
    pad(PadControl::Start, QeButtonStart, "start a game"),
    pad(PadControl::Back, QeButtonReset, "reset to the title screen"),
};

// Indexed by the value of Key, so the order here must be the enum's. A name left out would leave a
// null pointer at the end, not an error.
constexpr const char* KeyNames[platform::KeyCount] = {
    "Up", "Down", "Left", "Right", "Space", "R", "P", "M", "Pause", "Esc", "F11",
};

// Indexed by the value of PadControl, under the same rule as KeyNames.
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

struct Held {
  std::array<bool, platform::KeyCount> keys{};
  std::array<bool, platform::PadControlCount> controls{};
};

// What is down now, kept between events. A control has one flag, whichever pad it was reported
// from.
Held held;

bool isDown(const Binding& row) {
  return row.pad ? held.controls[static_cast<size_t>(row.control)]
                 : held.keys[static_cast<size_t>(row.key)];
}

// The kind is compared first because a key row also carries a default control, and a pad row a
// default key, which could match by accident.
bool boundTo(const Binding& row, const platform::Event& event, bool pad) {
  return row.pad == pad && (pad ? row.control == event.control : row.key == event.key);
}

// Whether any key (or any control) bound to the button is down.
bool buttonHeld(int button, bool pad) {
  for (const Binding& row : Bindings) {
    if (row.pad == pad && row.action == Action::Hold && row.button == button && isDown(row)) {
      return true;
    }
  }
  return false;
}

}  // namespace

const std::vector<Binding>& bindings() { return Bindings; }

const char* keyName(Key key) { return KeyNames[static_cast<size_t>(key)]; }
const char* controlName(PadControl control) { return ControlNames[static_cast<size_t>(control)]; }
const char* nameOf(const Binding& row) {
  return row.pad ? controlName(row.control) : keyName(row.key);
}

Action apply(const platform::Event& event, bool replaying) {
  using Kind = platform::Event::Kind;
  const bool pad = event.kind == Kind::PadDown || event.kind == Kind::PadUp;
  const bool down = event.kind == Kind::KeyDown || event.kind == Kind::PadDown;
  if (!pad && !down && event.kind != Kind::KeyUp) return Action::None;
  bool& flag = pad ? held.controls[static_cast<size_t>(event.control)]
                   : held.keys[static_cast<size_t>(event.key)];
  // A repeated down, or an up for something not held, changes nothing. So a key that repeats while
  // held pauses once instead of flickering.
  if (flag == down) return Action::None;
  // Left out while the others are asked: the button changes only where none of them holds it.
  flag = false;
  Action action = Action::None;
  for (const Binding& row : Bindings) {
    if (!boundTo(row, event, pad)) continue;
    // With the stick held left, pressing the d-pad left finds the turn button already held and
    // sends nothing. Letting go of the stick sends nothing either, and the release goes out when
    // the d-pad comes up too.
    if (row.action != Action::Hold) {
      if (down && action == Action::None) action = row.action;
    } else if (!buttonHeld(row.button, pad) && !replaying) {
      // A replay's buttons are all in it: the player's would make another game.
      input::apply(row.button, pad ? ButtonSource::Pad : ButtonSource::Keyboard, down);
    }
  }
  // Set during a replay as well, so the flags still match the player's hands when it ends.
  flag = down;
  return action;
}

// Clears the flags only and sends no release to the buttons. A key-up that arrives later finds its
// flag already false and is ignored.
void reset() { held = Held{}; }

std::vector<Group> groups(bool pad) {
  std::vector<Group> found;
  for (size_t i = 0; i < Bindings.size(); ++i) {
    if (Bindings[i].pad != pad) continue;
    // Only neighbours join, and by the text of what they do, not by action or button. P and Pause,
    // at 6 and 7, become the group 6 to 8.
    const bool joins = !found.empty() && found.back().end == i &&
                       std::string(Bindings[i].does) == Bindings[found.back().first].does;
    if (joins) {
      found.back().end = i + 1;
    } else {
      found.push_back({i, i + 1});
    }
  }
  return found;
}

// The group's indices count into the whole table, pad rows included, not into the keys or the pads
// alone.
std::string groupNames(const Group& group) {
  std::string names;
  for (size_t i = group.first; i < group.end; ++i) {
    if (i > group.first) names += ", ";
    names += nameOf(Bindings[i]);
  }
  return names;
}

std::string helpText() {
  std::string text;
  for (const bool pad : {false, true}) {
    std::vector<HelpRow> rows;
    for (const Group& group : groups(pad)) {
      rows.push_back({groupNames(group), Bindings[group.first].does});
    }
    text += std::string(pad ? "\nGamepad:\n" : "Keys:\n") + helpColumns(rows);
  }
  return text;
}

}  // namespace engine::controls
