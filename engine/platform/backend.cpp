// What every platform's start and stop share: the events the parts report, kept for the core's
// next read, and the order in which sound and pads start and stop.
#include "engine/platform/backend.h"

#include <SDL.h>

namespace engine::platform::backend {
namespace {

std::vector<Event> pending;

}  // namespace

void report(const Event& event) { pending.push_back(event); }

void deliverReported(std::vector<Event>& events) {
  events.insert(events.end(), pending.begin(), pending.end());
  pending.clear();
}

void forgetReported() { pending.clear(); }

void startSoundAndPads(void (*startThePads)()) {
  // South is the bottom face button on every pad, whatever its label says.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  // The pads first: their start adds SDL hints, and SDL's audio thread reads the hints as it
  // starts, unlocked, so no thread of SDL's may run while one is added (ThreadSanitizer saw the
  // race). Every hint is set before the sound starts.
  startThePads();
  startAudio();
}

void stopSoundAndPads() {
  stopPads();
  stopAudio();
}

}  // namespace engine::platform::backend
