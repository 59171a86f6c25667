// Game controllers through SDL's game-controller layer, which knows the button layout of most
// pads. SDL delivers controller events without a video subsystem of its own, so this needs no
// SDL window; PadControls.cpp merges what the pads hold.
#include <SDL.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/PadControls.h"
#include "engine/platform/backend.h"

namespace engine::platform {
namespace {

struct OpenPad {
  SDL_GameController* controller = nullptr;
  PadReading reading;
};

struct PadsState {
  bool subsystemUp = false;
  std::map<SDL_JoystickID, OpenPad> open;
  PadControls controls;
  std::vector<Event> changes;  // reused
};

PadsState pads;

// Hands the control changes of the last update to the core's next read.
void reportChanges() {
  for (const Event& event : pads.changes) backend::report(event);
  pads.changes.clear();
}

double stickPosition(Sint16 value) { return std::clamp(value / 32767.0, -1.0, 1.0); }

// The reading's field for an SDL button, or null for one that is not reported.
bool* control(PadReading& reading, int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return &reading.south;
    case SDL_CONTROLLER_BUTTON_B:
      return &reading.east;
    case SDL_CONTROLLER_BUTTON_START:
      return &reading.start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return &reading.back;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return &reading.dpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return &reading.dpadRight;
    default:
      return nullptr;
  }
}

std::string padName(SDL_GameController* controller) {
  const char* name = SDL_GameControllerName(controller);
  return name != nullptr ? name : "a gamepad";
}

void update(SDL_JoystickID id, const PadReading& reading) {
  pads.controls.update(id, reading, pads.changes);
  reportChanges();
}

void plugIn(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads.open.count(id) != 0) {
    // Announced twice; SDL counts opens, so give this one back.
    SDL_GameControllerClose(controller);
    return;
  }
  OpenPad& opened = pads.open[id];
  opened.controller = controller;
  // Events report changes only: take what is already held as it stands.
  opened.reading.stickX =
      stickPosition(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
  for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
    if (bool* held = control(opened.reading, button)) {
      *held = SDL_GameControllerGetButton(controller,
                                          static_cast<SDL_GameControllerButton>(button)) != 0;
    }
  }
  writeLog(("gamepad: " + padName(controller) + " plugged in").c_str());
  update(id, opened.reading);
}

void unplug(SDL_JoystickID id) {
  auto found = pads.open.find(id);
  if (found == pads.open.end()) return;
  writeLog(("gamepad: " + padName(found->second.controller) + " unplugged").c_str());
  SDL_GameControllerClose(found->second.controller);
  pads.open.erase(found);
  pads.controls.remove(id, pads.changes);
  reportChanges();
}

void moveStick(SDL_JoystickID id, int axis, Sint16 value) {
  auto found = pads.open.find(id);
  if (found == pads.open.end() || axis != SDL_CONTROLLER_AXIS_LEFTX) return;
  found->second.reading.stickX = stickPosition(value);
  update(id, found->second.reading);
}

void pressButton(SDL_JoystickID id, int button, bool pressed) {
  auto found = pads.open.find(id);
  if (found == pads.open.end()) return;
  bool* held = control(found->second.reading, button);
  if (held == nullptr) return;
  *held = pressed;
  update(id, found->second.reading);
}

}  // namespace

void backend::startPads() {
  if (pads.subsystemUp) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    writeLog(("gamepad: no game-controller support (" + std::string(SDL_GetError()) + ")").c_str());
    return;
  }
  pads.subsystemUp = true;
  // Pads plugged in already are announced by events like those plugged in later.
}

void backend::stopPads() {
  for (auto& entry : pads.open) SDL_GameControllerClose(entry.second.controller);
  pads.open.clear();
  pads.controls.removeAll(pads.changes);
  reportChanges();
  if (pads.subsystemUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  pads.subsystemUp = false;
}

void backend::pumpPads() {
  // SDL's events run while audio or pads are up; with them SDL catches Ctrl-C and termination
  // signals and turns them into a quit event, which only we can act on.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED:
        plugIn(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        unplug(event.cdevice.which);
        break;
      case SDL_CONTROLLERAXISMOTION:
        moveStick(event.caxis.which, event.caxis.axis, event.caxis.value);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        pressButton(event.cbutton.which, event.cbutton.button, event.cbutton.state == SDL_PRESSED);
        break;
      case SDL_QUIT:
        report({Event::Kind::Quit});
        break;
      default:  // joystick, audio-device and other events: not ours
        break;
    }
  }
}

}  // namespace engine::platform
