/*
 * Answers the engine's platform calls from a single State: a test sets its fields before the
 * engine runs, and reads back what the calls left there. The polls drive the script, as each one
 * counts towards hiding, closing and the events set for that poll. Time moves only through now()
 * and sleepUntil(), so a run gives the same result each time. The recording calls go in the order
 * create, append, close, and work on an in-memory file map that readWholeFile also reads.
 */
#include "support/fakePlatform.h"

#include <unistd.h>

#include <utility>

#include "engine/platform.h"

namespace fakeplatform {

State& state() {
  static State s;
  return s;
}

// Assigns in place, so references taken from state() stay valid and see the fresh values.
void reset() { state() = State{}; }

}  // namespace fakeplatform

namespace engine::platform {

using fakeplatform::state;

void prepareProcess() {}
// The size and mode asked for are kept even when the start is set to fail.
bool start(const char*, int width, int height, bool fullScreen) {
  state().started = state().startSucceeds;
  state().fullScreen = fullScreen;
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
// What the window shows in a taskbar is nothing the core reads back.
void setWindowIcon(const char*, const char*) {}
void showMousePointer(bool visible) { state().pointerVisible = visible; }
void toggleFullScreen() { ++state().fullScreenToggles; }
bool requestVsync(bool) { return state().vsyncAccepted; }
double displayRefreshRate() { return state().refreshRate; }

// Only turn ends this loop. The second callback and the last flag are ignored, so a test needs
// something, such as pumpsBeforeClose, that makes turn return false.
void runFrames(bool (*turn)(void*), void (*)(void*), void* context, bool) {
  while (turn(context)) {
  }
}

bool showsTouchControls() { return state().touchControls; }
bool canQuit() { return state().canQuit; }
OptionsFrom optionsFrom() { return state().optionsFrom; }
void showPlaying(bool playing) { state().playing.push_back(playing); }

// Appends in a fixed order: window hidden or shown, queued events, events set for this poll, then
// Quit. With hiddenPumps at 2, the first poll reports WindowHidden, the second nothing, and the
// third WindowShown, after which -1 turns the script off.
void pollEvents(std::vector<Event>& events) {
  fakeplatform::State& fake = state();
  if (fake.hiddenPumps > 0) {
    if (!fake.hidden) events.push_back({Event::Kind::WindowHidden});
    fake.hidden = true;
    --fake.hiddenPumps;
  } else if (fake.hiddenPumps == 0) {
    if (fake.hidden) events.push_back({Event::Kind::WindowShown});
    fake.hidden = false;
    fake.hiddenPumps = -1;
  }
  events.insert(events.end(), fake.queuedEvents.begin(), fake.queuedEvents.end());
  fake.queuedEvents.clear();
  // Counts before looking up, so the first poll finds key 1. The entry stays in the map but cannot
  // match again, as the count only grows.
  const auto scheduled = fake.eventsAtPoll.find(++fake.polls);
  if (scheduled != fake.eventsAtPoll.end()) {
    events.insert(events.end(), scheduled->second.begin(), scheduled->second.end());
  }
  long& left = fake.pumpsBeforeClose;
  // With 2, two polls pass and the third quits. The value then stays at 0, so later polls report
  // Quit again.
  if (left == 0) events.push_back({Event::Kind::Quit});
  if (left > 0) --left;
}

void presentFrame() { ++state().presented; }

bool captureFrame() {
  state().capturedAtPresent = state().presented;
  return true;
}

bool writeScreenshot(const char* path) {
  // The captured frame is not presented yet, hence the 1 added: after 4 presented frames the text
  // says "of frame 5". Without any capture it says frame 0.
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

// The value before the step is returned: from 10 with a step of 0.5, calls give 10, then 10.5.
double now() {
  double t = state().time;
  state().time += state().timeStepPerCall;
  return t;
}

void sleepUntil(double time) {
  state().sleeps.push_back(time);
  // A time already past leaves the clock alone, so it never runs backwards here.
  if (time > state().time) state().time = time;
}

int loadSound(const char* name, unsigned flags, const char* path) {
  state().soundLoads.push_back({name, flags, path});
  auto found = state().soundLoadResult.find(name);
  return found == state().soundLoadResult.end() ? 0 : found->second;
}

void muteSound(bool muted) { state().muted = muted; }
void pauseSound(bool paused) { state().soundPaused = paused; }

int playSound(const char* name) {
  state().soundsPlayed.push_back(name);
  return 0;
}

int loadImage(const char* name, const std::vector<std::string>& levels) {
  std::string loaded = std::string(name) + "=";
  // Two levels "a" and "b" for the name "n" are logged as "n=a,b".
  for (size_t k = 0; k < levels.size(); ++k) loaded += (k > 0 ? "," : "") + levels[k];
  state().imagesLoaded.push_back(loaded);
  auto found = state().imageLoadResult.find(name);
  return found == state().imageLoadResult.end() ? 0 : found->second;
}

int bindTexture(const char* name) {
  state().texturesBound.push_back(name);
  return 0;
}

std::string programFolder(const char*, std::string&) { return state().programFolder; }

// The tests that need files make real ones.
bool fileExists(const char* path) { return access(path, F_OK) == 0; }

bool mayWrite(const char* path, std::string& reason) {
  if (state().writeProtected.count(path) == 0) return true;
  reason = "the file is write-protected";
  return false;
}

// As the desktop's: what was under the name stays until the first frame is written.
bool createRecording(const char* path, const unsigned char* header, size_t size,
                     std::string& reason) {
  fakeplatform::State& fake = state();
  if (!mayWrite(path, reason)) return false;
  // The header counts as a write: with 1 left, creating succeeds and the first append fails. A
  // refused path returns earlier and uses up no write.
  if (fake.recordingWritesBeforeFull == 0) {
    reason = "No space left on device";
    return false;
  }
  if (fake.recordingWritesBeforeFull > 0) --fake.recordingWritesBeforeFull;
  fake.recordingInto = path;
  fake.recordingHeader.assign(header, header + size);
  return true;
}

bool appendRecording(const unsigned char* bytes, size_t size, std::string& reason) {
  fakeplatform::State& fake = state();
  // An append with no recording open fails with the same reason as a full disk.
  if (fake.recordingWritesBeforeFull == 0 || fake.recordingInto.empty()) {
    reason = "No space left on device";
    return false;
  }
  if (fake.recordingWritesBeforeFull > 0) --fake.recordingWritesBeforeFull;
  std::vector<unsigned char>& file = fake.files[fake.recordingInto];
  // A header still waiting marks the first frame: it replaces the old content of the file, and the
  // frame's bytes follow it. The clear() after the move leaves the header surely empty, so later
  // frames are only added to the end.
  if (!fake.recordingHeader.empty()) file = std::move(fake.recordingHeader);
  fake.recordingHeader.clear();
  file.insert(file.end(), bytes, bytes + size);
  return true;
}

// A recording closed before its first frame drops its header, and the file under that name keeps
// its old content.
void closeRecording() {
  state().recordingInto.clear();
  state().recordingHeader.clear();
}

bool sameFile(const char* a, const char* b) {
  return std::string(a) == b || state().sameFiles.count({a, b}) > 0 ||
         state().sameFiles.count({b, a}) > 0;
}

bool readWholeFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
                   std::string& reason) {
  const auto found = state().files.find(path);
  if (found == state().files.end()) {
    reason = "No such file or directory";
    return false;
  }
  // A file of exactly maxBytes is still read. On either failure bytes is left as it was.
  if (found->second.size() > maxBytes) {
    reason = "larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  bytes = found->second;
  return true;
}

// The pointer is into the State's own string, so it holds only until that string changes or
// reset() runs.
const char* randomGenerator() { return state().randomGenerator.c_str(); }

void writeLog(const char* line) { state().log.push_back(line); }

}  // namespace engine::platform
