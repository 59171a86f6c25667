/*
 * Serves the engine's platform calls from a single State that lives for the whole process. Tests
 * set the clock, load results and window behaviour in it, and read back the sounds, images, frames
 * and log lines the engine produced. reset puts it back to its defaults.
 */
#include "support/fake_platform.h"

#include "engine/platform.h"

namespace fakeplatform {

State& state() {
  static State s;
  return s;
}

void reset() { state() = State{}; }

}  // namespace fakeplatform

namespace engine::platform {

using fakeplatform::state;

bool start(int, char**, int width, int height) {
  state().started = state().startSucceeds;
  state().width = width;
  state().height = height;
  return state().startSucceeds;
}
void stop() { state().started = false; }
void setWindowTitle(const char* title) { state().title = title; }
void setWindowSize(int width, int height) {
  state().width = width;
  state().height = height;
}
void showMousePointer(bool visible) { state().pointerVisible = visible; }
bool requestVsync(bool) { return state().vsyncAccepted; }

bool pumpEvents() {
  // Compares before counting down: 2 gives two hidden pumps, the third is visible and leaves -1,
  // after which visibility is left alone.
  if (state().hiddenPumps >= 0) state().visible = state().hiddenPumps-- == 0;
  long& left = state().pumpsBeforeClose;
  // Zero is kept, so once the window has closed, each further call returns false too.
  if (left == 0) return false;
  if (left > 0) --left;
  return true;
}

void presentFrame() { ++state().presented; }

bool captureFrame() {
  state().capturedAtPresent = state().presented;
  return true;
}

bool writeScreenshot(const char* path) {
  // The number is one above the frames presented at the capture: 4 presented gives frame 5.
  state().screenshots.push_back(std::string(path) + " of frame " +
                                std::to_string(state().capturedAtPresent + 1));
  return true;
}

bool windowSize(int* width, int* height) {
  if (!state().windowAvailable) return false;
  *width = state().width;
  *height = state().height;
  return true;
}

bool windowVisible() { return state().visible; }

double now() {
  double t = state().time;
  state().time += state().timeStepPerCall;
  return t;
}

void sleepUntil(double time) {
  state().sleeps.push_back(time);
  // The clock only moves forward here.
  if (time > state().time) state().time = time;
}

int loadSound(const char* name, unsigned flags, const char* path) {
  // The attempt is noted even when the scripted result is a failure.
  state().soundLoads.push_back({name, flags, path});
  auto found = state().soundLoadResult.find(name);
  return found == state().soundLoadResult.end() ? 0 : found->second;
}

int playSound(const char* name) {
  state().soundsPlayed.push_back(name);
  return 0;
}

int loadImage(const char* name, const char* path) {
  state().imagesLoaded.push_back(std::string(name) + "=" + path);
  auto found = state().imageLoadResult.find(name);
  return found == state().imageLoadResult.end() ? 0 : found->second;
}

int bindTexture(const char* name) {
  state().texturesBound.push_back(name);
  return 0;
}

void writeLog(const char* line) { state().log.push_back(line); }

}  // namespace engine::platform
