// The backend as a whole: its parts started and stopped in order, and their events gathered
// for the core, which reads them once a frame.
#include "engine/platform.h"

#include <SDL.h>

#include <vector>

#include "engine/platform/windows/win32.h"

namespace engine::platform {
namespace {

struct Backend {
  bool started = false;
  std::vector<Event> pending;
};

Backend backendState;

// SDL reads its hints from its own threads too (the audio device's), so every hint is set
// before anything of SDL starts. South is the bottom face button on every pad, whatever its
// label says.
void setSdlHints() { SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0"); }

}  // namespace

void backend::report(const Event& event) { backendState.pending.push_back(event); }

bool start(int argc, char** argv, const char* programName, int width, int height, bool fullScreen) {
  if (backendState.started) return backend::windowAlive();
  if (!backend::openWindow(argc, argv, programName, width, height, fullScreen)) return false;
  backendState.started = true;
  backend::startKeyboard();
  setSdlHints();
  backend::startAudio();
  backend::startPads();
  return true;
}

void stop() {
  if (!backendState.started) return;
  backend::stopPads();
  backend::stopAudio();
  backend::releaseImages(backend::windowAlive());
  backend::stopKeyboard();
  backend::closeWindow();
  backendState = Backend{};
}

void runFrames(bool (*turn)(void*), void (*)(void*), void* context, bool) {
  while (turn(context)) {
  }
}

void pollEvents(std::vector<Event>& events) {
  backend::pumpWindowEvents();
  backend::releaseKeysUpNow();
  backend::pumpPads();
  events.insert(events.end(), backendState.pending.begin(), backendState.pending.end());
  backendState.pending.clear();
}

}  // namespace engine::platform
