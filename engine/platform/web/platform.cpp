// The browser's backend as a whole: its parts started and stopped in order, their events
// gathered for the core, and the frames the browser calls back at its display's refresh.
#include "engine/platform.h"

#include <emscripten.h>

#include <vector>

#include "engine/platform/web/web.h"

namespace engine::platform {
namespace {

bool started = false;

// The loop the browser runs: what runFrames was given.
struct Frames {
  bool (*turn)(void*) = nullptr;
  void (*ended)(void*) = nullptr;
  void* context = nullptr;
  bool paced = true;
};

Frames frames;

// A run that does not keep the display's time takes this much of each refresh (of 16.7 ms at
// 60 Hz) for its turns, leaving the browser the rest to show them and read the input.
constexpr double UnpacedSecondsPerRefresh = 0.010;

void endFrames() {
  emscripten_cancel_main_loop();
  frames.ended(frames.context);
}

void refresh(void*) {
  if (frames.paced) {
    if (!frames.turn(frames.context)) endFrames();
    return;
  }
  const double until = now() + UnpacedSecondsPerRefresh;
  do {
    if (!frames.turn(frames.context)) {
      endFrames();
      return;
    }
  } while (now() < until);
}

}  // namespace

// The page's standard streams are the console's, always there, and a page has no signals.
void prepareProcess() {}

bool start(const char* programName, int, int, bool fullScreen) {
  if (started) return true;
  if (!backend::openCanvas(programName, fullScreen)) return false;
  started = true;
  backend::startKeys();
  backend::startTouch();
  backend::startSoundAndPads(backend::startGamepads);
  backend::awaitPageSounds();
  return true;
}

void stop() {
  if (!started) return;
  backend::stopSoundAndPads();
  backend::releaseImages(backend::windowAlive());
  backend::stopTouch();
  backend::stopKeys();
  backend::closeCanvas();
  backend::forgetReported();
  started = false;
}

// The page shows them wherever the device has touch, and a help page read on a phone is about
// them as much as the keys.
bool showsTouchControls() { return true; }

// A page has nothing to quit to: it goes on until it is closed or left.
bool canQuit() { return false; }

// The page reads its address's parameters as the program's options (page.js).
OptionsFrom optionsFrom() { return OptionsFrom::Address; }

namespace {

// clang-format off
// The page's own scripts decide what to do with it (awake.js keeps the screen awake).
EM_JS(void, announcePlaying, (int playing), {
  window.dispatchEvent(new CustomEvent("vorlane-playing", { detail: { playing: !!playing } }));
});
// clang-format on

}  // namespace

void showPlaying(bool playing) { announcePlaying(playing ? 1 : 0); }

void runFrames(bool (*turn)(void*), void (*ended)(void*), void* context, bool paced) {
  frames = Frames{turn, ended, context, paced};
  // Called back at each of the display's refreshes; never returns.
  emscripten_set_main_loop_arg(refresh, nullptr, 0, 1);
}

void pollEvents(std::vector<Event>& events) {
  backend::followCanvas();
  backend::pumpPads();
  backend::deliverReported(events);
}

double now() { return emscripten_get_now() / 1000.0; }

void sleepUntil(double) {}

// The page's own file system holds the site's data as a build tree does: img/ and snd/ beside
// the program's bin/.
std::string programFolder(const char*, std::string&) { return "/bin"; }

}  // namespace engine::platform
