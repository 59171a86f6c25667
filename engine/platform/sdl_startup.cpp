// SDL's part of start-up, its libraries, the sound device and game controllers, runs on a
// thread of its own beside the game's. Loading SDL and opening the device can take a tenth of
// a second or more (some sixty libraries, a sound server to be found, or none at all and a
// fallback after it), and nothing on screen needs them.
//
// Until the thread is done the main thread calls into SDL for nothing: sounds already in the
// mixer's format load without it, plays wait in a queue, and SDL's events are not read.
#include <atomic>
#include <string>
#include <system_error>
#include <thread>

#include "engine/platform.h"
#include "engine/platform/backend.h"
#include "engine/platform/sdl_library.h"

namespace engine::platform {
namespace {

struct SdlStartup {
  bool expected = false;  // to be started: until it has run, sound waits for it
  std::thread thread;
  std::atomic<bool> done{false};
};

SdlStartup startup;

void runStartup() {
  backend::startAudio();
  backend::startPads();
  // SDL frees what it keeps for a thread (its error text) by itself only for threads of its own.
  if (sdlOpen()) sdl.SDL_TLSCleanup();
  startup.done.store(true, std::memory_order_release);
}

// Once the start-up has run, on whichever thread.
void settled() {
  startup.expected = false;
  backend::audioDeviceSettled();
}

void settle() {
  startup.thread.join();
  settled();
}

}  // namespace

void backend::expectSdlStart() { startup.expected = true; }

void backend::startSdlInBackground() {
  if (startup.thread.joinable()) return;
  startup.expected = true;
  startup.done.store(false, std::memory_order_relaxed);
  try {
    startup.thread = std::thread(runStartup);
  } catch (const std::system_error& error) {
    // No thread to be had: start here and now instead.
    writeLog(
        ("audio: starting sound on the main thread (" + std::string(error.what()) + ")").c_str());
    runStartup();
    settled();
  }
}

bool backend::sdlSettled() {
  if (!startup.thread.joinable()) return !startup.expected;
  if (!startup.done.load(std::memory_order_acquire)) return false;
  settle();
  return true;
}

void backend::startExpectedSdl() {
  if (startup.expected && !startup.thread.joinable()) startSdlInBackground();
}

void backend::waitForSdl() {
  startExpectedSdl();
  if (startup.thread.joinable()) settle();
}

void backend::finishSdl() {
  if (startup.thread.joinable()) settle();
  startup.expected = false;
}

}  // namespace engine::platform
