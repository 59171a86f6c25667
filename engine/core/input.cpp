// Button counters. A counter starts at 0 and moves by one at every press and every
// release of the merged hold (keyboard, pad or script), so it is odd exactly while held.
#include <array>
#include <vector>

#include "engine/core/engine.h"
#include "engine/qe.h"

namespace engine::input {

namespace {

struct Button {
  unsigned counter = 0;
  unsigned heldBy = 0;  // ButtonSource bits
};

std::array<Button, QeButtonCount> buttons{};

// A button's last hold by each device while events wait (-1: no change).
struct Deferred {
  int keyboard = -1;
  int pad = -1;
};

bool deferring = false;
std::array<Deferred, QeButtonCount> deferred{};

bool validId(int id) { return id >= 0 && id < QeButtonCount; }

std::vector<replay::Change>* recorded = nullptr;

replay::Source replaySource(ButtonSource source) {
  switch (source) {
    case ButtonSource::Keyboard:
      return replay::Source::Keyboard;
    case ButtonSource::Script:
      return replay::Source::Script;
    case ButtonSource::Pad:
      break;
  }
  return replay::Source::Pad;
}

}  // namespace

void apply(int id, ButtonSource source, bool held) {
  if (!validId(id)) return;
  if (deferring) {
    Deferred& later = deferred[static_cast<size_t>(id)];
    (source == ButtonSource::Pad ? later.pad : later.keyboard) = held ? 1 : 0;
    return;
  }
  setHeld(id, source, held);
}

void defer(bool on) {
  if (on == deferring) return;
  deferring = on;
  if (on) return;
  // What the keys and pads hold now, as if pressed and let go at this moment.
  for (int id = 0; id < QeButtonCount; ++id) {
    Deferred& later = deferred[static_cast<size_t>(id)];
    if (later.keyboard >= 0) setHeld(id, ButtonSource::Keyboard, later.keyboard == 1);
    if (later.pad >= 0) setHeld(id, ButtonSource::Pad, later.pad == 1);
    later = Deferred{};
  }
}

void setHeld(int id, ButtonSource source, bool held) {
  if (!validId(id)) return;
  Button& button = buttons[static_cast<size_t>(id)];
  bool wasHeld = button.heldBy != 0;
  unsigned bit = static_cast<unsigned>(source);
  const unsigned before = button.heldBy;
  button.heldBy = held ? (button.heldBy | bit) : (button.heldBy & ~bit);
  // Each source's own holds are what is recorded: replayed in order through here, they move
  // the merged counters exactly as they moved.
  if (recorded != nullptr && before != button.heldBy) {
    recorded->push_back({id, replaySource(source), held});
  }
  if (wasHeld != (button.heldBy != 0)) ++button.counter;
}

bool isHeldBy(int id, ButtonSource source) {
  return validId(id) && (buttons[static_cast<size_t>(id)].heldBy & static_cast<unsigned>(source));
}

void releaseAll(ButtonSource source) {
  for (int id = 0; id < QeButtonCount; ++id) setHeld(id, source, false);
}

void applyScript(long frame) {
  // Work out the script's hold for each button at this frame, then apply it once, so that
  // overlapping entries for one button read as one long hold.
  std::array<bool, QeButtonCount> held{};
  for (const ScriptedPress& press : options().presses) {
    if (validId(press.button) && frame >= press.frame && frame - press.frame < press.length) {
      held[static_cast<size_t>(press.button)] = true;
    }
  }
  for (int id = 0; id < QeButtonCount; ++id) {
    setHeld(id, ButtonSource::Script, held[static_cast<size_t>(id)]);
  }
}

void recordChanges(std::vector<replay::Change>* changes) { recorded = changes; }

void replayChange(const replay::Change& change) {
  const ButtonSource source = change.source == replay::Source::Keyboard ? ButtonSource::Keyboard
                              : change.source == replay::Source::Script ? ButtonSource::Script
                                                                        : ButtonSource::Pad;
  setHeld(change.button, source, change.held);
}

void reset() {
  recorded = nullptr;
  deferring = false;
  deferred = {};
  // Counters keep counting: the game remembers the last press it saw for the whole run.
  for (Button& button : buttons) {
    if (button.heldBy != 0) ++button.counter;
    button.heldBy = 0;
  }
}

}  // namespace engine::input

unsigned qeInpButton(int id) {
  if (id < 0 || id >= QeButtonCount) return 0;
  return engine::input::buttons[static_cast<size_t>(id)].counter;
}
