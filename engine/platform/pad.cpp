// Game controllers through SDL's game-controller layer, which knows the button layout of most
// pads. Elsewhere SDL only plays sound, so this subsystem starts on its own; SDL delivers
// controller events without a window or video subsystem of its own.
#include "engine/core/pad.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/platform.h"
#include "engine/platform/backend.h"
#include "engine/platform/sdl_library.h"

namespace engine::platform {
namespace {

struct OpenPad {
  SDL_GameController* controller = nullptr;
  pad::Reading reading;
};

struct PadsState {
  bool subsystemUp = false;
  std::map<SDL_JoystickID, OpenPad> open;
};

PadsState pads;

double stickPosition(Sint16 value) { return std::clamp(value / 32767.0, -1.0, 1.0); }

// The reading's field for an SDL button, or null for one the game does not use.
bool* control(pad::Reading& reading, int button) {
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
  const char* name = sdl.SDL_GameControllerName(controller);
  return name != nullptr ? name : "a gamepad";
}

void plugIn(int deviceIndex) {
  SDL_GameController* controller = sdl.SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  const SDL_JoystickID id =
      sdl.SDL_JoystickInstanceID(sdl.SDL_GameControllerGetJoystick(controller));
  if (pads.open.count(id) != 0) {
    // Announced twice; SDL counts opens, so give this one back.
    sdl.SDL_GameControllerClose(controller);
    return;
  }
  OpenPad& opened = pads.open[id];
  opened.controller = controller;
  // Events report changes only: take what is already held as it stands.
  opened.reading.stickX =
      stickPosition(sdl.SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
  for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
    if (bool* held = control(opened.reading, button)) {
      *held = sdl.SDL_GameControllerGetButton(controller,
                                              static_cast<SDL_GameControllerButton>(button));
    }
  }
  writeLog(("gamepad: " + padName(controller) + " plugged in").c_str());
  pad::update(id, opened.reading);
}

void unplug(SDL_JoystickID id) {
  auto found = pads.open.find(id);
  if (found == pads.open.end()) return;
  writeLog(("gamepad: " + padName(found->second.controller) + " unplugged").c_str());
  sdl.SDL_GameControllerClose(found->second.controller);
  pads.open.erase(found);
  pad::remove(id);
}

void moveStick(SDL_JoystickID id, int axis, Sint16 value) {
  auto found = pads.open.find(id);
  if (found == pads.open.end() || axis != SDL_CONTROLLER_AXIS_LEFTX) return;
  found->second.reading.stickX = stickPosition(value);
  pad::update(id, found->second.reading);
}

void pressButton(SDL_JoystickID id, int button, bool pressed) {
  auto found = pads.open.find(id);
  if (found == pads.open.end()) return;
  bool* held = control(found->second.reading, button);
  if (held == nullptr) return;
  *held = pressed;
  pad::update(id, found->second.reading);
}

}  // namespace

void backend::startPads() {
  if (pads.subsystemUp) return;
  std::string reason;
  if (!openSdl(reason)) {
    writeLog(("gamepad: cannot load SDL (" + reason + "), no gamepads").c_str());
    return;
  }
  // South is the bottom face button on every pad, whatever its label says.
  sdl.SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  if (sdl.SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    writeLog(
        ("gamepad: no game-controller support (" + std::string(sdl.SDL_GetError()) + ")").c_str());
    return;
  }
  pads.subsystemUp = true;
  // Pads plugged in already are announced by events like those plugged in later.
}

void backend::stopPads() {
  finishSdl();
  for (auto& entry : pads.open) sdl.SDL_GameControllerClose(entry.second.controller);
  pads.open.clear();
  pad::removeAll();
  if (pads.subsystemUp) sdl.SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  pads.subsystemUp = false;
}

bool backend::pumpSdlEvents() {
  // SDL's events run when audio or pads are up; with them SDL catches Ctrl-C and termination
  // signals and turns them into a quit event, which only we can act on.
  // Until SDL's start-up is over, its thread has SDL to itself.
  if (!sdlSettled() || !sdlOpen() || sdl.SDL_WasInit(SDL_INIT_EVENTS) == 0) return true;
  bool quit = false;
  SDL_Event event;
  while (sdl.SDL_PollEvent(&event) != 0) {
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
        quit = true;
        break;
      default:  // joystick, audio-device and other events: not ours
        break;
    }
  }
  return !quit;
}

}  // namespace engine::platform
