// Button counters. A counter starts at 0 and moves by one at every press and every
// release of the merged hold (keyboard, pad or script), so it is odd exactly while held.
//
// The game looks at a counter once a frame, so a counter may move only once between two
// looks: a press and its release that come in one read of the events (a quick tap on a busy
// machine, or a tool that sends both at once) would move it by two, and the game would never
// see the button down. The rules, for the keys, the pads and the touch screen:
// - A change goes through at once, unless its button has moved since a frame last looked
//   (or has changes waiting already): then it waits, in the order it came. A frame about to
//   look takes the waiting changes of each button it saw move last time, up to and with the
//   first that moves it again. So a tap is a press one frame and the release the next, and a
//   tap-tap in one gap is press, release, press, release over four frames.
// - A button's changes wait in one queue whatever their source, so the keyboard's, a pad's and
//   a finger's holds merge in the order they came: a press of two and their releases make one
//   tap.
// - Taps are delivered, not collapsed, so a tool's quick taps all count; but a device keeps at
//   most WaitingPerSource changes waiting on a button, so a flood (a stalled frame, a
//   runaway tool) leaves the game only that many frames behind the hands. A change past that
//   takes back the newest waiting change of its device instead (the two make a tap no frame
//   would see alone), which leaves the button as the hands hold it once the queue drains.
// - The script holds for whole frames and a replay's changes are the ones delivered when it
//   was recorded: both go straight to the counters, never waiting (a frame that sees one
//   moves a button leaves that button's waiting changes for the next).
// - A key let go while the window had no focus comes as its release, at once when a frame
//   saw the press. Letting go of all a source holds (releaseAll) is at once whatever waits,
//   and takes that source's waiting changes away, so none of them comes back a frame later.
// - While the game is paused the keys, pads and fingers wait (defer) as before: only what they
//   hold at the resume goes in, through the same queue, behind what was waiting when the pause
//   began.
#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

#include "engine/core/engine.h"
#include "engine/qe.h"

namespace engine::input {

namespace {

// Six changes: three taps of one button in one frame's gap still count one by one, and a
// flood from one device costs at most six frames (a tenth of a second at 60 a second).
constexpr size_t WaitingPerSource = 6;

struct Change {
  ButtonSource source = ButtonSource::Keyboard;
  bool held = false;
};

// The devices whose changes wait for frames: the keyboard, the pads and the touch screen.
constexpr ButtonSource Devices[] = {ButtonSource::Keyboard, ButtonSource::Pad, ButtonSource::Touch};
constexpr size_t DeviceCount = std::size(Devices);

size_t deviceIndex(ButtonSource source) {
  return source == ButtonSource::Pad ? 1 : source == ButtonSource::Touch ? 2 : 0;
}

struct Button {
  unsigned counter = 0;
  unsigned heldBy = 0;  // ButtonSource bits
  bool unseen = false;  // the counter moved since a frame last looked
  // The devices' changes waiting for a frame, oldest first.
  std::array<Change, DeviceCount * WaitingPerSource> waiting{};
  size_t waitingCount = 0;
};

std::array<Button, QeButtonCount> buttons{};

// A button's last hold by each device while events wait (-1: no change), by deviceIndex.
struct Deferred {
  std::array<int, DeviceCount> held = {-1, -1, -1};
};

bool deferring = false;
std::array<Deferred, QeButtonCount> deferred{};

bool validId(int id) { return id >= 0 && id < QeButtonCount; }

Button& buttonOf(int id) { return buttons[static_cast<size_t>(id)]; }

std::vector<replay::Change>* recorded = nullptr;

replay::Source replaySource(ButtonSource source) {
  switch (source) {
    case ButtonSource::Keyboard:
      return replay::Source::Keyboard;
    case ButtonSource::Script:
      return replay::Source::Script;
    case ButtonSource::Touch:
      return replay::Source::Touch;
    case ButtonSource::Pad:
      break;
  }
  return replay::Source::Pad;
}

// Takes waiting changes [at, at + count) out of the queue.
void dropWaiting(Button& button, size_t at, size_t count) {
  for (size_t i = at; i + count < button.waitingCount; ++i) {
    button.waiting[i] = button.waiting[i + count];
  }
  button.waitingCount -= count;
}

// Where the source's newest waiting change on the button is, and how many it has waiting.
size_t newestWaiting(const Button& button, ButtonSource source, size_t& count) {
  size_t newest = button.waitingCount;
  count = 0;
  for (size_t i = 0; i < button.waitingCount; ++i) {
    if (button.waiting[i].source != source) continue;
    newest = i;
    ++count;
  }
  return newest;
}

// A device's change, by the rules above.
void deliver(int id, ButtonSource source, bool held) {
  Button& button = buttonOf(id);
  size_t count = 0;
  const size_t newest = newestWaiting(button, source, count);
  const bool latest = count > 0 ? button.waiting[newest].held
                                : (button.heldBy & static_cast<unsigned>(source)) != 0;
  if (latest == held) return;  // the resume from a pause hands over holds that are no change
  if (!button.unseen && button.waitingCount == 0) {
    setHeld(id, source, held);
  } else if (count == WaitingPerSource) {
    dropWaiting(button, newest, 1);
  } else {
    button.waiting[button.waitingCount++] = {source, held};
  }
}

}  // namespace

void apply(int id, ButtonSource source, bool held) {
  if (!validId(id)) return;
  if (deferring) {
    deferred[static_cast<size_t>(id)].held[deviceIndex(source)] = held ? 1 : 0;
    return;
  }
  deliver(id, source, held);
}

void defer(bool on) {
  if (on == deferring) return;
  deferring = on;
  if (on) return;
  // What the devices hold now, as if pressed and let go at this moment.
  for (int id = 0; id < QeButtonCount; ++id) {
    Deferred& later = deferred[static_cast<size_t>(id)];
    for (const ButtonSource device : Devices) {
      const int held = later.held[deviceIndex(device)];
      if (held >= 0) deliver(id, device, held == 1);
    }
    later = Deferred{};
  }
}

void setHeld(int id, ButtonSource source, bool held) {
  if (!validId(id)) return;
  Button& button = buttonOf(id);
  bool wasHeld = button.heldBy != 0;
  unsigned bit = static_cast<unsigned>(source);
  const unsigned before = button.heldBy;
  button.heldBy = held ? (button.heldBy | bit) : (button.heldBy & ~bit);
  // Each source's own holds are what is recorded: replayed in order through here, they move
  // the merged counters exactly as they moved.
  if (recorded != nullptr && before != button.heldBy) {
    recorded->push_back({id, replaySource(source), held});
  }
  if (wasHeld != (button.heldBy != 0)) {
    ++button.counter;
    button.unseen = true;
  }
}

bool isHeldBy(int id, ButtonSource source) {
  return validId(id) && (buttons[static_cast<size_t>(id)].heldBy & static_cast<unsigned>(source));
}

void releaseAll(ButtonSource source) {
  for (int id = 0; id < QeButtonCount; ++id) {
    Button& button = buttonOf(id);
    size_t kept = 0;
    for (size_t i = 0; i < button.waitingCount; ++i) {
      if (button.waiting[i].source != source) button.waiting[kept++] = button.waiting[i];
    }
    button.waitingCount = kept;
    setHeld(id, source, false);
  }
}

void startFrame() {
  for (int id = 0; id < QeButtonCount; ++id) {
    Button& button = buttonOf(id);
    // A move no frame has seen yet is this frame's; what waits behind it waits on.
    size_t taken = 0;
    if (!button.unseen) {
      const unsigned before = button.counter;
      while (taken < button.waitingCount && button.counter == before) {
        const Change& change = button.waiting[taken++];
        setHeld(id, change.source, change.held);
      }
      dropWaiting(button, 0, taken);
    }
    button.unseen = false;
  }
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
  ButtonSource source = ButtonSource::Pad;
  switch (change.source) {
    case replay::Source::Keyboard:
      source = ButtonSource::Keyboard;
      break;
    case replay::Source::Script:
      source = ButtonSource::Script;
      break;
    case replay::Source::Touch:
      source = ButtonSource::Touch;
      break;
    case replay::Source::Pad:
      break;
  }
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
    button.unseen = false;
    button.waitingCount = 0;
  }
}

}  // namespace engine::input

unsigned qeInpButton(int id) {
  if (id < 0 || id >= QeButtonCount) return 0;
  return engine::input::buttons[static_cast<size_t>(id)].counter;
}
