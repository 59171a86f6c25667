// The freeglut desktop as a whole: its parts started and stopped in order, and their events
// gathered for the core, which reads them once a frame.
#include "engine/platform.h"

#include "engine/platform/freeglut/desktop.h"

namespace engine::platform {
namespace {

bool started = false;

}  // namespace

bool start(const char* programName, int width, int height, bool fullScreen) {
  if (started) return backend::windowAlive();
  if (!backend::openWindow(programName, width, height, fullScreen)) return false;
  started = true;
  backend::startKeyboard();
  backend::startSoundAndPads(backend::startPads);
  return true;
}

void stop() {
  if (!started) return;
  backend::stopSoundAndPads();
  backend::releaseImages(backend::windowAlive());
  backend::stopKeyboard();
  backend::closeWindow();
  backend::forgetReported();
  started = false;
}

bool showsTouchControls() { return false; }

bool canQuit() { return true; }

OptionsFrom optionsFrom() { return OptionsFrom::CommandLine; }

// The system's own idle rule decides when a desktop's screen sleeps.
void showPlaying(bool) {}

void runFrames(bool (*turn)(void*), void (*)(void*), void* context, bool) {
  while (turn(context)) {
  }
}

void pollEvents(std::vector<Event>& events) {
  backend::pumpWindowEvents();
  backend::os::pumpEvents();
  backend::releaseKeysLetGoElsewhere();
  backend::pumpPads();
  backend::deliverReported(events);
}

}  // namespace engine::platform
