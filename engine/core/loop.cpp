// Start-up, the frame loop and the window settings. The loop owns frame time and pacing;
// the platform backend owns the window, events and presentation.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/gl.h"
#include "engine/platform.h"
#include "engine/qe.h"

#ifndef VORLANE_VERSION
#define VORLANE_VERSION "0.0.0"
#endif

namespace engine {

namespace {

constexpr int MaxFrameFunctions = 16;
constexpr double PacedFramePeriod = 1.0 / 60.0;
// Presenting blocks this long on average when the driver really waits for the display.
constexpr double VsyncBlockingSeconds = 0.003;
constexpr int VsyncProbeFrames = 30;

struct Core {
  Options options;
  QeFrameFunction frameFunctions[MaxFrameFunctions] = {};
  int frameFunctionCount = 0;
  std::string title;
  int width = 800;
  int height = 600;
  unsigned enabledOptions = ~0u;
  double startTime = 0.0;
  double frameTime = 0.0;
  std::string programFolder;
};

Core core;

std::string folderOfRunningProgram() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  path[length] = '\0';
  std::string full(path);
  size_t slash = full.rfind('/');
  return slash == std::string::npos ? "." : full.substr(0, slash);
}

void updateFpsTitle(long frame, double time, long& lastFrame, double& lastTime) {
  if (!(core.enabledOptions & QeOptionFpsInTitle) || time - lastTime < 1.0) return;
  char title[512];
  szfmt(title, sizeof title, "%s - %.0f fps", core.title.c_str(),
        static_cast<double>(frame - lastFrame) / (time - lastTime));
  platform::setWindowTitle(title);
  lastFrame = frame;
  lastTime = time;
}

void beginFrame() {
  int width = 0;
  int height = 0;
  if (platform::windowSize(&width, &height)) {
    // The game draws in its own size and shape, scaled to fit; the rest of the window is bars.
    const Viewport picture = letterbox(width, height, core.width, core.height);
    glViewport(picture.x, picture.y, picture.width, picture.height);
  }
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  // Clearing ignores the viewport (there is no scissor), so this blacks the bars as well.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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

// Decides between the driver's vsync and our own sleep: until vsync has shown that it
// really blocks, frames are paced by sleeping, so the loop never spins.
class Pacer {
 public:
  void start(bool vsyncAccepted, double now) {
    probing_ = vsyncAccepted;
    vsyncLive_ = false;
    deadline_ = now + PacedFramePeriod;
  }
  void presented(double presentSeconds) {
    if (!probing_) return;
    blocked_ += presentSeconds;
    if (++probed_ < VsyncProbeFrames) return;
    vsyncLive_ = blocked_ / probed_ >= VsyncBlockingSeconds;
    probing_ = false;
  }
  void wait() {
    // While probing we still sleep: a present that waits for the display blocks either way.
    if (vsyncLive_) return;
    double now = platform::now();
    // After a stall, start afresh instead of racing to catch up.
    if (now > deadline_ + PacedFramePeriod) deadline_ = now;
    platform::sleepUntil(deadline_);
    deadline_ += PacedFramePeriod;
  }

 private:
  bool probing_ = false;
  bool vsyncLive_ = false;
  int probed_ = 0;
  double blocked_ = 0.0;
  double deadline_ = 0.0;
};

}  // namespace

Options& options() { return core.options; }
int logicalWidth() { return core.width; }
int logicalHeight() { return core.height; }

void setProgramFolder(const std::string& folder) { core.programFolder = folder; }

namespace {

// A relative path taken from a folder, with its leading "../" folded into the folder so log
// lines name the file plainly. The program's folder comes from /proc/self/exe and holds no
// symbolic links, so this changes no meaning.
std::string joinFolded(std::string folder, std::string text) {
  while (text.rfind("../", 0) == 0 && folder.rfind('/', 0) == 0) {
    size_t slash = folder.rfind('/');
    folder = slash == 0 ? "/" : folder.substr(0, slash);  // the root's parent is the root
    text = text.substr(3);
  }
  return folder + (folder.back() == '/' ? "" : "/") + text;
}

}  // namespace

// Beside the program's folder first, as in the build tree (bin/vorlane, snd/, img/). Then the
// installed data folder, which the build gives relative to the installed program's folder
// (games/vorlane, share/games/vorlane/snd/...), so a prefix that moves as a whole still
// finds its data: the data folder stands where the build tree's root stands, and the path
// is taken from a bin/ inside it as from the build's bin/. A file in neither place is named
// where the build tree would have it.
std::string resolveDataPath(const char* path) {
  std::string text = path ? path : "";
  if (text.empty() || text[0] == '/') return text;
  if (core.programFolder.empty()) core.programFolder = folderOfRunningProgram();
  std::string beside = joinFolded(core.programFolder, text);
#ifdef VORLANE_INSTALLED_DATA
  if (access(beside.c_str(), F_OK) != 0) {
    std::string installed =
        joinFolded(joinFolded(core.programFolder, VORLANE_INSTALLED_DATA "/bin"), text);
    if (access(installed.c_str(), F_OK) == 0) return installed;
  }
#endif
  return beside;
}

void runFrame(double frameTime) {
  core.frameTime = frameTime;
  beginFrame();
  for (int i = 0; i < core.frameFunctionCount; ++i) core.frameFunctions[i]();
}

void resetCore() {
  core = Core{};
  input::reset();
  memory::reset();
}

}  // namespace engine

using engine::core;

int qeEntryPoint(int argc, char** argv, QeGameMain gameMain, int interfaceVersion) {
  std::string error;
  switch (engine::parseOptions(argc, argv, core.options, error)) {
    case engine::ParseResult::Error:
      std::fprintf(stderr, "vorlane: %s (see vorlane --help)\n", error.c_str());
      return 2;
    case engine::ParseResult::Exit:
      if (core.options.help) std::fputs(engine::usageText(), stdout);
      if (core.options.version) {
        std::printf("Vorlane Homage %s (engine interface %d)\n", VORLANE_VERSION,
                    QeInterfaceVersion);
      }
      return 0;
    case engine::ParseResult::Run:
      break;
  }
  if (interfaceVersion != QeInterfaceVersion || !gameMain) {
    std::fprintf(stderr, "vorlane: the game was built for engine interface %d, this engine is %d\n",
                 interfaceVersion, QeInterfaceVersion);
    return 3;
  }
  engine::memory::failAllocation(core.options.failAlloc);
  if (!engine::platform::start(argc, argv, core.width, core.height)) return 1;
  core.startTime = engine::platform::now();
  int result = gameMain();
  engine::platform::stop();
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
  pacer.start(!fixedStep && engine::platform::requestVsync(core.enabledOptions & QeOptionVsync),
              engine::platform::now());
  long fpsFrame = 0;
  double fpsTime = 0.0;
  bool drew = false;
  // While the window cannot be seen the loop only looks at events now and then: such turns
  // draw nothing and are not frames (--frames and --press count drawn frames only).
  constexpr double HiddenPollSeconds = 0.1;
  double hiddenSince = -1.0;  // < 0: shown
  long frame = 0;
  while (engine::platform::pumpEvents()) {
    if (!engine::platform::windowVisible()) {
      const double now = engine::platform::now();
      if (hiddenSince < 0.0) hiddenSince = now;
      engine::platform::sleepUntil(now + HiddenPollSeconds);
      continue;
    }
    if (hiddenSince >= 0.0) {
      // The game's clock stood still meanwhile, so the next frame moves it by one frame only.
      core.startTime += engine::platform::now() - hiddenSince;
      hiddenSince = -1.0;
    }
    ++frame;
    engine::input::applyScript(frame);
    engine::runFrame(fixedStep ? static_cast<double>(frame) * options.fixedDt
                               : engine::platform::now() - core.startTime);
    bool last = options.frames > 0 && frame >= options.frames;
    // Every frame is kept while a screenshot is wanted: the run may end by Esc or a close.
    if (!options.screenshot.empty()) drew = engine::platform::captureFrame() || drew;
    double beforePresent = engine::platform::now();
    engine::platform::presentFrame();
    pacer.presented(engine::platform::now() - beforePresent);
    if (last) break;
    engine::updateFpsTitle(frame, core.frameTime, fpsFrame, fpsTime);
    if (!fixedStep) pacer.wait();
  }
  if (drew) engine::platform::writeScreenshot(options.screenshot.c_str());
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

int qeSndNew(const char* name, unsigned flags, int reserved, const char* path) {
  if (!name || !path || reserved != 0) return -1;
  // The stop-all entry names no file.
  std::string resolved = (flags & QeSoundStopAll) ? path : engine::resolveDataPath(path);
  return engine::platform::loadSound(name, flags, resolved.c_str());
}

int qeSndPlay(const char* name) { return name ? engine::platform::playSound(name) : -1; }

int qeImgNew(const char* name, int flags, const char* path) {
  if (!name || !path || flags != 0) return -1;
  return engine::platform::loadImage(name, engine::resolveDataPath(path).c_str());
}

int qeTexBind(const char* name) { return engine::platform::bindTexture(name ? name : ""); }
