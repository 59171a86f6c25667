// The frame loop: each turn reads the platform's events, waits while the game is paused or
// the window hidden, takes the next frame from its source, runs it, records it, presents it
// and paces the next. The platform owns the window and presentation.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Pacer.h"
#include "engine/core/controls.h"

namespace engine {

Core core;

namespace {

// While the window cannot be seen the loop only looks at events now and then.
constexpr double HiddenPollSeconds = 0.1;
// A paused game looks for the key that resumes it this often, and otherwise sleeps.
constexpr double PausedPollSeconds = 0.05;

// What one run of the loop keeps from turn to turn.
struct Run {
  Pacer pacer;
  // Drawn frames so far: turns while the window cannot be seen draw nothing and are not
  // frames (--frames and --press count drawn frames only).
  long frame = 0;
  double hiddenSince = -1.0;  // < 0: shown
  bool drew = false;          // a frame is kept for the screenshot
  FrameRateTitle frameRate;
};

// Scripted runs (tests, replays of a script) never pause by themselves.
bool scripted() {
  return !core.options.presses.empty() || core.options.fixedDt > 0.0 || core.source.replaying();
}

// The pause begins on the frame just drawn, which pause::keepFrame has kept.
void beginPause(int width, int height) {
  core.pauseAsked = false;
  core.paused = true;
  core.pausedSince = platform::now();
  core.noticeClock = core.pausedSince;
  pause::drawPaused(width, height, core.pictureScale);
  platform::pauseSound(true);
  input::defer(true);
}

void resume() {
  core.paused = false;
  // The game's clock stood still meanwhile.
  core.source.holdClock(platform::now() - core.pausedSince);
  platform::pauseSound(false);
  input::defer(false);
}

// Carries out what a key asked of the loop itself (holds are the controls' own business).
void perform(controls::Action action) {
  // Where there is nothing to quit to, the key that would quit pauses and resumes.
  if (action == controls::Action::PauseOrQuit && !platform::canQuit()) {
    action = controls::Action::Pause;
  }
  switch (action) {
    case controls::Action::Pause:
      if (core.paused) {
        resume();
      } else {
        core.pauseAsked = !core.pauseAsked;
      }
      break;
    case controls::Action::Mute:
      core.muted = !core.muted;
      platform::muteSound(core.muted);
      // Nothing else on the screen tells: say so for a moment (also over the pause screen).
      notice::show(core.muted ? "SOUND OFF" : "SOUND ON");
      if (core.paused) {
        core.pausedPictureStale = true;
        core.noticeClock = platform::now();
      }
      break;
    case controls::Action::FullScreen:
      platform::toggleFullScreen();
      break;
    case controls::Action::PauseOrQuit:
      // Quits only from the pause the player has seen, whose sign says so; a pause asked
      // but not yet on the screen stays asked, never cancelled as P would.
      if (core.paused) {
        core.quit = true;
      } else {
        core.pauseAsked = true;
      }
      break;
    case controls::Action::None:
    case controls::Action::Hold:
      break;
  }
}

// Reads the platform's events since the last turn. Returns false once the run is to end.
bool handleEvents() {
  core.events.clear();
  platform::pollEvents(core.events);
  for (const platform::Event& event : core.events) {
    switch (event.kind) {
      case platform::Event::Kind::Quit:
        core.quit = true;
        break;
      case platform::Event::Kind::WindowHidden:
        core.visible = false;
        break;
      case platform::Event::Kind::WindowShown:
        core.visible = true;
        core.pausedPictureStale = true;
        break;
      case platform::Event::Kind::Redraw:
        core.pausedPictureStale = true;
        break;
      case platform::Event::Kind::FocusGained:
        core.hadFocus = true;
        break;
      case platform::Event::Kind::FocusLost:
        if (core.hadFocus && !scripted() && !core.paused) core.pauseAsked = true;
        break;
      case platform::Event::Kind::KeyDown:
      case platform::Event::Kind::PadDown:
      case platform::Event::Kind::TouchDown:
        playing::noteControlUsed();
        perform(controls::apply(event, core.source.replaying()));
        break;
      case platform::Event::Kind::KeyUp:
      case platform::Event::Kind::PadUp:
      case platform::Event::Kind::TouchUp:
        perform(controls::apply(event, core.source.replaying()));
        break;
    }
  }
  playing::follow();
  return !core.quit;
}

void startRun(Run& run) {
  const Options& options = core.options;
  // The seed goes in after the game's own set-up, so a seeded run is the same every time.
  if (options.seedGiven) std::srand(options.seed);
  const FrameSource& source = core.source;
  // A replay keeps its own time (or none at all, unpaced), so the display does not pace it.
  const bool vsync = source.kind() == FrameSource::Kind::Clock &&
                     platform::requestVsync(core.enabledOptions & QeOptionVsync);
  if (source.replaying()) platform::requestVsync(false);
  run.pacer.start(vsync, platform::now(), vsync ? platform::displayRefreshRate() : 0.0);
  core.recorder.listen();
  if (source.replaying() &&
      source.recordedBy() != (core.program.version ? core.program.version : "")) {
    char line[512];
    szfmt(line, sizeof line, "%s: the replay was recorded by version %s", core.program.name,
          source.recordedBy().c_str());
    platform::writeLog(line);
  }
}

// A turn while the window cannot be seen or the game is paused runs no frame and spends
// its time asleep. Returns whether this turn was one.
bool away(Run& run) {
  if (!core.visible) {
    const double now = platform::now();
    // A paused game's clock stands still anyway; a notice on its picture waits to be seen.
    if (run.hiddenSince < 0.0 && !core.paused) run.hiddenSince = now;
    if (core.paused) core.noticeClock = now;
    platform::sleepUntil(now + HiddenPollSeconds);
    return true;
  }
  if (core.paused) {
    // No frame runs, so a notice showing goes by the clock.
    if (notice::showing() != nullptr) {
      const double now = platform::now();
      if (notice::pass(now - core.noticeClock)) core.pausedPictureStale = true;
      core.noticeClock = now;
    }
    // Nothing moves: the picture is drawn only when the window needs it.
    int width = 0;
    int height = 0;
    if (core.pausedPictureStale && platform::windowSize(&width, &height)) {
      core.pausedPictureStale = false;
      pause::drawPaused(width, height, core.pictureScale);
      platform::presentFrame();
    }
    platform::sleepUntil(platform::now() + PausedPollSeconds);
    return true;
  }
  if (run.hiddenSince >= 0.0) {
    // The game's clock stood still meanwhile, so the next frame moves it by one frame only.
    core.source.holdClock(platform::now() - run.hiddenSince);
    run.hiddenSince = -1.0;
  }
  return false;
}

// Shows the frame just run, under the notice if one is showing; a pause asked for begins on it.
void present(Run& run) {
  int width = 0;
  int height = 0;
  const bool pausing = core.pauseAsked && platform::windowSize(&width, &height);
  // The paused picture is the game's frame alone: a notice over it would stay there, dimmed.
  if (pausing) pause::keepFrame(width, height);
  if (notice::showing() != nullptr && (pausing || platform::windowSize(&width, &height))) {
    notice::drawOnFrame(width, height, core.pictureScale);
  }
  // Every frame is kept while a screenshot is wanted (the run may end by Esc or a close), as the
  // player saw it: with the notice.
  if (!core.options.screenshot.empty()) run.drew = platform::captureFrame() || run.drew;
  if (pausing) beginPause(width, height);
  const double beforePresent = platform::now();
  platform::presentFrame();
  run.pacer.presented(platform::now() - beforePresent);
}

void endRun(const Run& run) {
  playing::end();
  core.recorder.end();
  if (core.paused) resume();
  pause::forget();
  const std::string& screenshot = core.options.screenshot;
  if (screenshot.empty()) return;
  if (!run.drew) {
    // Ended before its first frame (a replay of none, a quit at once): asked for, and not there.
    platform::writeLog(("screenshot: cannot write " + screenshot + ": no frame was drawn").c_str());
    core.screenshotFailed = true;
  } else if (!platform::writeScreenshot(screenshot.c_str())) {
    core.screenshotFailed = true;
  }
}

}  // namespace

void runFrame(double frameTime) {
  core.frameTime = frameTime;
  input::startFrame();
  beginFrame();
  for (int i = 0; i < core.frameFunctionCount; ++i) core.frameFunctions[i]();
}

}  // namespace engine

using engine::core;

int qeObjAddFnc(QeFrameFunction function) {
  if (!function || core.frameFunctionCount >= engine::MaxFrameFunctions) return 0;
  core.frameFunctions[core.frameFunctionCount++] = function;
  return core.frameFunctionCount;
}

namespace engine {
namespace {

// The loop's one run. It lives outside qeForever's frame: in the browser the turns go on
// after the call that started them has been left.
Run theRun;

// One turn of the loop. Returns false once the run is to end.
bool turn(void*) {
  Run& run = theRun;
  if (!handleEvents()) return false;
  if (away(run)) return true;
  FrameSource& source = core.source;
  const FrameSource::Turn next = source.turn();
  if (next == FrameSource::Turn::End) return false;
  if (next == FrameSource::Turn::Wait) return true;
  const double frameTime = source.nextFrame(++run.frame);
  // The notice goes by the frames' time: the picture's as it runs, the same on every platform
  // (a run begun anew starts its time again).
  notice::pass(std::max(0.0, frameTime - core.frameTime));
  runFrame(frameTime);
  core.recorder.frameRan(frameTime);
  const long frames = core.options.frames;
  const bool last = (frames > 0 && run.frame >= frames) || source.playedOut();
  present(run);
  if (last) return false;
  run.frameRate.follow(run.frame);
  if (source.kind() == FrameSource::Kind::Clock) run.pacer.wait();
  return true;
}

// Where the platform's loop cannot return (the browser's), the run ends the process here, as
// qeEntryPoint would once the game's main had returned.
void endedWithoutReturn(void*) {
  endRun(theRun);
  std::exit(endProcess(0));
}

// The live game and a paced replay keep the display's time; a fixed step and an unpaced
// replay run as fast as they can.
bool pacedByTheDisplay() {
  const FrameSource& source = core.source;
  return source.kind() == FrameSource::Kind::Clock || (source.replaying() && !core.options.unpaced);
}

}  // namespace
}  // namespace engine

int qeForever() {
  engine::theRun = engine::Run{};
  engine::startRun(engine::theRun);
  engine::platform::runFrames(engine::turn, engine::endedWithoutReturn, nullptr,
                              engine::pacedByTheDisplay());
  engine::endRun(engine::theRun);
  return 0;
}

double qeTimeFrame() { return core.frameTime; }
