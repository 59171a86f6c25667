// SDL's part of start-up, the sound device and game controllers, runs on a thread of its own
// beside the game's. Opening the device can take a tenth of a second or more (a sound server
// to be found, or none at all and a fallback after it), and nothing on screen needs it.
//
// Until the thread is done the main thread calls into SDL for nothing: sounds already in the
// mixer's format load without it, plays wait in a queue, and SDL's events are not read.
#include <SDL.h>

#include <atomic>
#include <string>

#include "engine/platform.h"
#include "engine/platform/backend.h"

namespace engine::platform {
namespace {

struct SdlStartup {
  // An SDL thread, not a std::thread: SDL frees what it keeps for a thread (its error text)
  // only when the thread is one of its own.
  SDL_Thread* thread = nullptr;
  std::atomic<bool> done{false};
};

SdlStartup startup;

int runStartup(void*) {
  backend::startAudio();
  backend::startPads();
  startup.done.store(true, std::memory_order_release);
  return 0;
}

void settle() {
  SDL_WaitThread(startup.thread, nullptr);
  startup.thread = nullptr;
  backend::audioDeviceSettled();
}

}  // namespace

void backend::startSdlInBackground() {
  if (startup.thread != nullptr) return;
  startup.done.store(false, std::memory_order_relaxed);
  startup.thread = SDL_CreateThread(runStartup, "vorlane-sdl", nullptr);
  if (startup.thread != nullptr) return;
  // No thread to be had: start here and now instead.
  writeLog(
      ("audio: starting sound on the main thread (" + std::string(SDL_GetError()) + ")").c_str());
  runStartup(nullptr);
}

bool backend::sdlSettled() {
  if (startup.thread == nullptr) return true;
  if (!startup.done.load(std::memory_order_acquire)) return false;
  settle();
  return true;
}

void backend::waitForSdl() {
  if (startup.thread != nullptr) settle();
}

}  // namespace engine::platform
