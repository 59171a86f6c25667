// Start-up, the frame loop and the window settings. The loop owns frame time and pacing and
// reads the platform's events once a turn; the platform owns the window and presentation.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Pacer.h"
#include "engine/core/controls.h"
#include "engine/core/engine.h"
#include "engine/gl.h"
#include "engine/platform.h"
#include "engine/qe.h"

namespace engine {

namespace {

constexpr int MaxFrameFunctions = 16;
// While the window cannot be seen the loop only looks at events now and then.
constexpr double HiddenPollSeconds = 0.1;
// A paused game looks for the key that resumes it this often, and otherwise sleeps.
constexpr double PausedPollSeconds = 0.05;

struct Core {
  QeProgramInfo program;
  Options options;
  QeFrameFunction frameFunctions[MaxFrameFunctions] = {};
  int frameFunctionCount = 0;
  std::string title;
  int width = QeProgramInfo{}.windowWidth;
  int height = QeProgramInfo{}.windowHeight;
  unsigned enabledOptions = ~0u;
  double startTime = 0.0;
  double frameTime = 0.0;
  const char* invocationName = nullptr;
  bool screenshotFailed = false;
  // How many window pixels a unit of the game's size takes: 1 at the game's own size.
  double pictureScale = 1.0;
  // What the driver draws lines as wide as, asked once the context is there; {0, 0}: not yet.
  GLfloat lineWidthRange[2] = {0.0f, 0.0f};
  // What the platform's events have said so far.
  bool quit = false;
  bool visible = true;
  bool muted = false;
  // Pausing: asked for (it begins after the frame being drawn), on, and since when.
  bool pauseAsked = false;
  bool paused = false;
  double pausedSince = 0.0;
  bool pausedPictureStale = false;      // the window wants the paused picture drawn again
  bool hadFocus = false;                // only a focus the window had can be lost
  std::vector<platform::Event> events;  // reused from turn to turn
  // Recording: the button changes since the last frame, and the bytes of the next record.
  bool recording = false;
  bool recordFailed = false;
  std::vector<replay::Change> changes;
  std::vector<unsigned char> record;
  // Replaying: the frames read, and the next one to play.
  bool replaying = false;
  replay::Recording replay;
  size_t replayAt = 0;
};

Core core;

void updateFpsTitle(long frame, double time, long& lastFrame, double& lastTime) {
  if (!(core.enabledOptions & QeOptionFpsInTitle) || time - lastTime < 1.0) return;
  char title[512];
  szfmt(title, sizeof title, "%s - %.0f fps", core.title.c_str(),
        static_cast<double>(frame - lastFrame) / (time - lastTime));
  platform::setWindowTitle(title);
  lastFrame = frame;
  lastTime = time;
}

// The scale of the letterbox's picture, exactly (the letterbox itself rounds to pixels):
// the window's size over the game's, along the side that fills the window.
double pictureScaleOf(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight) {
  if (windowWidth <= 0 || windowHeight <= 0 || logicalWidth <= 0 || logicalHeight <= 0) {
    return 1.0;
  }
  const double across = static_cast<double>(windowWidth) / logicalWidth;
  const double down = static_cast<double>(windowHeight) / logicalHeight;
  return across < down ? across : down;
}

GLfloat lineWidthFor(double scale) {
  GLfloat* range = core.lineWidthRange;
  if (range[1] <= 0.0f) {
    // Lines are drawn aliased (no GL_LINE_SMOOTH), so the aliased range is the one that holds.
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    // A driver that says nothing useful still draws 1-pixel lines.
    if (!(range[0] > 0.0f) || !(range[1] >= range[0])) range[0] = range[1] = 1.0f;
  }
  const GLfloat width = static_cast<GLfloat>(scale);
  return width < range[0] ? range[0] : (width > range[1] ? range[1] : width);
}

void beginFrame() {
  int width = 0;
  int height = 0;
  if (platform::windowSize(&width, &height)) {
    // The game draws in its own size and shape, scaled to fit; the rest of the window is bars.
    const Viewport picture = letterbox(width, height, core.width, core.height);
    glViewport(picture.x, picture.y, picture.width, picture.height);
    core.pictureScale = pictureScaleOf(width, height, core.width, core.height);
  }
  // A line is one pixel wide whatever the viewport, so a picture scaled up would draw its
  // wireframes ever thinner against everything else; they widen with the picture instead.
  glLineWidth(lineWidthFor(core.pictureScale));
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  // Clearing ignores the viewport (there is no scissor), so this blacks the bars as well.
  // Colour only: the window has no depth buffer (see window.cpp).
  glClear(GL_COLOR_BUFFER_BIT);
  if (core.enabledOptions & QeOptionLighting) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat headlight[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, headlight);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_LIGHTING);
  }
}

// Scripted runs (tests, replays of a script) never pause by themselves.
bool scripted() {
  return !core.options.presses.empty() || core.options.fixedDt > 0.0 || core.replaying;
}

void beginPause(int width, int height) {
  core.pauseAsked = false;
  core.paused = true;
  core.pausedSince = platform::now();
  pause::keepFrame(width, height);
  pause::drawPaused(width, height, core.pictureScale);
  platform::pauseSound(true);
  input::defer(true);
}

void resume() {
  core.paused = false;
  // The game's clock stood still meanwhile.
  core.startTime += platform::now() - core.pausedSince;
  platform::pauseSound(false);
  input::defer(false);
}

// Carries out what a key asked of the loop itself (holds are the controls' own business).
void perform(controls::Action action) {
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
      break;
    case controls::Action::FullScreen:
      platform::toggleFullScreen();
      break;
    case controls::Action::Quit:
      core.quit = true;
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
      case platform::Event::Kind::KeyUp:
      case platform::Event::Kind::PadDown:
      case platform::Event::Kind::PadUp:
        perform(controls::apply(event, core.replaying));
        break;
    }
  }
  return !core.quit;
}

void stopRecording(const char* why) {
  if (!core.recording) return;
  core.recording = false;
  input::recordChanges(nullptr);
  char line[1024];
  szfmt(line, sizeof line, "%s: the replay %s is cut short: %s", core.program.name,
        core.options.record.c_str(), why);
  platform::writeLog(line);
  core.recordFailed = true;
  platform::closeRecording();
}

void writeRecord() {
  std::string reason;
  if (!platform::appendRecording(core.record.data(), core.record.size(), reason)) {
    stopRecording(reason.c_str());
  }
  core.record.clear();
}

// Opens the replay to record into, or reads the one to play, before the window opens: a
// file that will not do ends the run with one line. Returns the exit status for that, or 0.
int prepareReplay() {
  Options& options = core.options;
  const char* name = core.program.name;
  std::string reason;
  if (!options.replay.empty()) {
    std::vector<unsigned char> bytes;
    if (!platform::readWholeFile(options.replay.c_str(), replay::LargestFile, bytes, reason) ||
        !replay::parse(bytes.data(), bytes.size(), core.replay, reason)) {
      std::fprintf(stderr, "%s: cannot play the replay %s: %s\n", name, options.replay.c_str(),
                   reason.c_str());
      return 2;
    }
    // qeForever seeds with it as with --seed.
    options.seedGiven = true;
    options.seed = core.replay.seed;
    core.replaying = true;
    core.replayAt = 0;
  }
  if (!options.record.empty()) {
    if (!options.seedGiven) {
      // A seed of the engine's choosing, as the game's own would have been, but known.
      options.seedGiven = true;
      options.seed = static_cast<unsigned>(std::time(nullptr)) ^
                     static_cast<unsigned>(static_cast<unsigned long long>(platform::now() * 1e6));
    }
    const std::string head = replay::header(core.program.version ? core.program.version : "",
                                            QeInterfaceVersion, options.seed);
    if (!platform::createRecording(options.record.c_str(), reason) ||
        !platform::appendRecording(reinterpret_cast<const unsigned char*>(head.data()), head.size(),
                                   reason)) {
      std::fprintf(stderr, "%s: cannot record into %s: %s\n", name, options.record.c_str(),
                   reason.c_str());
      platform::closeRecording();
      return OutputFailedStatus;
    }
    core.recording = true;
  }
  return 0;
}

// The replay has run out and the game goes on live, from the replay's last moment.
void goLive() {
  core.replaying = false;
  const double last = core.replay.frames.empty() ? 0.0 : core.replay.frames.back().time;
  core.startTime = platform::now() - last;
  // The recorded player's hands come off the buttons; the live player's count from now.
  input::releaseAll(ButtonSource::Keyboard);
  input::releaseAll(ButtonSource::Pad);
  input::releaseAll(ButtonSource::Script);
}

}  // namespace

Options& options() { return core.options; }
const QeProgramInfo& program() { return core.program; }
const char* invocationName() { return core.invocationName; }
int logicalWidth() { return core.width; }
int logicalHeight() { return core.height; }
double pictureScale() { return core.pictureScale; }

void runFrame(double frameTime) {
  core.frameTime = frameTime;
  beginFrame();
  for (int i = 0; i < core.frameFunctionCount; ++i) core.frameFunctions[i]();
}

void resetCore() {
  core = Core{};
  input::reset();
  controls::reset();
  memory::reset();
  setProgramFolder("");
  forgetLargerImages();
}

}  // namespace engine

using engine::core;

void qeProgram(const QeProgramInfo& program) {
  core.program = program;
  if (program.windowWidth > 0 && program.windowHeight > 0) {
    core.width = program.windowWidth;
    core.height = program.windowHeight;
  }
}

int qeEntryPoint(int argc, char** argv, QeGameMain gameMain, int interfaceVersion) {
  engine::platform::prepareProcess();
  core.invocationName = argc > 0 && argv != nullptr ? argv[0] : nullptr;
  const QeProgramInfo& program = core.program;
  std::string error;
  switch (engine::parseOptions(argc, argv, core.options, error)) {
    case engine::ParseResult::Error:
      std::fprintf(stderr, "%s: %s (see %s --help)\n", program.name, error.c_str(), program.name);
      return 2;
    case engine::ParseResult::Exit:
      if (core.options.help) std::fputs(engine::usageText(program).c_str(), stdout);
      if (core.options.version) {
        std::printf("%s %s (engine interface %d)\n", program.fullName, program.version,
                    QeInterfaceVersion);
      }
      // A full disk or a closed pipe must not pass for the text having been written.
      if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program.name,
                     std::strerror(errno));
        return engine::OutputFailedStatus;
      }
      return 0;
    case engine::ParseResult::Run:
      break;
  }
  if (interfaceVersion != QeInterfaceVersion || !gameMain) {
    std::fprintf(stderr, "%s: the game was built for engine interface %d, this engine is %d\n",
                 program.name, interfaceVersion, QeInterfaceVersion);
    return 3;
  }
  if (int status = engine::prepareReplay(); status != 0) return status;
  engine::memory::failAllocation(core.options.failAlloc);
  if (!engine::platform::start(argc, argv, program.name, core.width, core.height,
                               core.options.fullScreen)) {
    return 1;
  }
  core.muted = core.options.mute;
  if (core.muted) engine::platform::muteSound(true);
  core.startTime = engine::platform::now();
  int result = gameMain();
  engine::platform::stop();
  // The run itself went well, but what it was asked to write is not there.
  if (result == 0 && (core.screenshotFailed || core.recordFailed)) {
    return engine::OutputFailedStatus;
  }
  return result;
}

int qeObjAddFnc(QeFrameFunction function) {
  if (!function || core.frameFunctionCount >= engine::MaxFrameFunctions) return 0;
  core.frameFunctions[core.frameFunctionCount++] = function;
  return core.frameFunctionCount;
}

int qeForever() {
  const engine::Options& options = core.options;
  // The seed goes in after the game's own set-up, so a seeded run is the same every time.
  if (options.seedGiven) std::srand(options.seed);
  engine::Pacer pacer;
  bool fixedStep = options.fixedDt > 0.0;
  // A replay keeps its own time (or none at all, unpaced), so the display does not pace it.
  const bool vsync = !fixedStep && !core.replaying &&
                     engine::platform::requestVsync(core.enabledOptions & QeOptionVsync);
  if (core.replaying) engine::platform::requestVsync(false);
  pacer.start(vsync, engine::platform::now());
  if (core.recording) engine::input::recordChanges(&core.changes);
  if (core.replaying && core.replay.program != (core.program.version ? core.program.version : "")) {
    char line[512];
    szfmt(line, sizeof line, "%s: the replay was recorded by version %s", core.program.name,
          core.replay.program.c_str());
    engine::platform::writeLog(line);
  }
  long fpsFrame = 0;
  double fpsTime = 0.0;
  bool drew = false;
  // Turns while the window cannot be seen draw nothing and are not frames (--frames and
  // --press count drawn frames only).
  double hiddenSince = -1.0;  // < 0: shown
  long frame = 0;
  while (engine::handleEvents()) {
    if (!core.visible) {
      const double now = engine::platform::now();
      // A paused game's clock stands still anyway.
      if (hiddenSince < 0.0 && !core.paused) hiddenSince = now;
      engine::platform::sleepUntil(now + engine::HiddenPollSeconds);
      continue;
    }
    if (core.paused) {
      // Nothing moves: the picture is drawn only when the window needs it.
      int width = 0;
      int height = 0;
      if (core.pausedPictureStale && engine::platform::windowSize(&width, &height)) {
        core.pausedPictureStale = false;
        engine::pause::drawPaused(width, height, core.pictureScale);
        engine::platform::presentFrame();
      }
      engine::platform::sleepUntil(engine::platform::now() + engine::PausedPollSeconds);
      continue;
    }
    if (hiddenSince >= 0.0) {
      // The game's clock stood still meanwhile, so the next frame moves it by one frame only.
      core.startTime += engine::platform::now() - hiddenSince;
      hiddenSince = -1.0;
    }
    const std::vector<engine::replay::Frame>& replayed = core.replay.frames;
    if (core.replaying && core.replayAt >= replayed.size()) {
      if (!options.thenPlay) break;
      engine::goLive();
    }
    if (core.replaying && !options.unpaced) {
      // At the recorded pace; a long wait is taken in steps, so Esc and P still answer.
      const double due = core.startTime + replayed[core.replayAt].time;
      const double now = engine::platform::now();
      if (due > now + engine::PausedPollSeconds) {
        engine::platform::sleepUntil(now + engine::PausedPollSeconds);
        continue;
      }
      engine::platform::sleepUntil(due);
    }
    ++frame;
    double frameTime = 0.0;
    if (core.replaying) {
      const engine::replay::Frame& played = replayed[core.replayAt++];
      for (size_t i = 0; i < played.changeCount; ++i) {
        engine::input::replayChange(core.replay.changes[played.firstChange + i]);
      }
      frameTime = played.time;
    } else {
      engine::input::applyScript(frame);
      frameTime = fixedStep ? static_cast<double>(frame) * options.fixedDt
                            : engine::platform::now() - core.startTime;
    }
    engine::runFrame(frameTime);
    if (core.recording && core.changes.size() > engine::replay::MostChangesInAFrame) {
      // Only a window hidden for long under a pad's stick could come to this.
      engine::stopRecording("too many button changes in one frame");
    }
    if (core.recording) {
      engine::replay::appendFrame(core.record, frameTime, core.changes);
      core.changes.clear();
      engine::writeRecord();
    }
    bool last = (options.frames > 0 && frame >= options.frames) ||
                (core.replaying && !options.thenPlay && core.replayAt >= replayed.size());
    // Every frame is kept while a screenshot is wanted: the run may end by Esc or a close.
    if (!options.screenshot.empty()) drew = engine::platform::captureFrame() || drew;
    int width = 0;
    int height = 0;
    if (core.pauseAsked && engine::platform::windowSize(&width, &height)) {
      engine::beginPause(width, height);
    }
    double beforePresent = engine::platform::now();
    engine::platform::presentFrame();
    pacer.presented(engine::platform::now() - beforePresent);
    if (last) break;
    engine::updateFpsTitle(frame, core.frameTime, fpsFrame, fpsTime);
    if (!fixedStep && !core.replaying) pacer.wait();
  }
  if (core.recording) {
    // The end: a file without it was cut off, and still plays.
    engine::replay::appendEnd(core.record, static_cast<uint64_t>(frame));
    engine::writeRecord();
    engine::input::recordChanges(nullptr);
    core.recording = false;
    engine::platform::closeRecording();
  }
  if (core.paused) engine::resume();
  engine::pause::forget();
  if (drew && !engine::platform::writeScreenshot(options.screenshot.c_str())) {
    core.screenshotFailed = true;
  }
  return 0;
}

double qeTimeFrame() { return core.frameTime; }

int qeWindowTitle(const char* title) {
  core.title = title ? title : "";
  engine::platform::setWindowTitle(core.title.c_str());
  return 0;
}

int qeWindowSize(int width, int height) {
  if (width <= 0 || height <= 0) return -1;
  core.width = width;
  core.height = height;
  engine::platform::setWindowSize(width, height);
  return 0;
}

int qeOptionTurnOff(unsigned options) {
  core.enabledOptions &= ~options;
  if (options & QeOptionMousePointer) engine::platform::showMousePointer(false);
  if (options & QeOptionFpsInTitle) engine::platform::setWindowTitle(core.title.c_str());
  return 0;
}

int qeGetWindowSize(float* width, float* height) {
  int w = 0;
  int h = 0;
  // A window with no area (being resized, say) has no shape to fit a projection to.
  if (!width || !height || !engine::platform::windowSize(&w, &h) || w <= 0 || h <= 0) return -1;
  *width = static_cast<float>(w);
  *height = static_cast<float>(h);
  return 0;
}
