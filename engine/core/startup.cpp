// Start-up: the command line, the replay to play or record, the window, and then the game's
// own main. What cannot start ends the run with one line and an exit status before the
// window opens, where it can.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/controls.h"

namespace engine {

namespace {

// Whether the program's words on standard output, or on standard error, go to a message box
// (a Windows program started from Explorer), and what a box says beside them. A box has room
// for a few short lines (engine.h).
bool inABox(bool errors, BoxWords& words) {
#ifdef _WIN32
  if (!(errors ? platform::errorsShownInABox() : platform::outputShownInABox())) return false;
  words = {core.summary, core.command.empty() ? core.program.name : core.command, "README.txt"};
  return true;
#else
  (void)errors;
  (void)words;
  return false;
#endif
}

// --help and --version: what they print, and the exit status for it.
int answer(const QeProgramInfo& program) {
  if (core.options.help) {
    BoxWords box;
    const std::string help =
        inABox(false, box) ? boxHelp(program, box) + "\n" : usageText(program, core.command);
    std::fputs(help.c_str(), stdout);
  }
  if (core.options.version) {
    std::printf("%s %s (engine interface %d)\n", program.fullName, program.version,
                QeInterfaceVersion);
  }
  // A full disk or a closed pipe must not pass for the text having been written.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program.name,
                 std::strerror(errno));
    return OutputFailedStatus;
  }
  return 0;
}

// A seed draws the game it was recorded with only from the same random generator.
bool drawsHere(const replay::Recording& recording, std::string& reason) {
  const std::string here = platform::randomGenerator();
  if (recording.randomGenerator == here) return true;
  reason = "it was recorded with another random generator, " + recording.randomGenerator +
           "'s, and this program draws from " + here + "'s";
  return false;
}

bool readReplay(Options& options) {
  std::string reason;
  std::vector<unsigned char> bytes;
  replay::Recording recording;
  if (!platform::readWholeFile(options.replay.c_str(), replay::LargestFile, bytes, reason) ||
      !replay::parse(std::move(bytes), recording, reason) || !drawsHere(recording, reason)) {
    std::fprintf(stderr, "%s: cannot play the replay %s: %s\n", core.program.name,
                 options.replay.c_str(), reason.c_str());
    return false;
  }
  // qeForever seeds with it as with --seed.
  options.seedGiven = true;
  options.seed = recording.seed;
  core.source.play(std::move(recording), options.unpaced, options.thenPlay);
  return true;
}

bool openRecording(Options& options) {
  if (!options.seedGiven) {
    // A seed of the engine's choosing, as the game's own would have been, but known.
    options.seedGiven = true;
    options.seed = static_cast<unsigned>(std::time(nullptr)) ^
                   static_cast<unsigned>(static_cast<unsigned long long>(platform::now() * 1e6));
  }
  const char* name = core.program.name;
  const std::string head =
      replay::header(core.program.version ? core.program.version : "", QeInterfaceVersion,
                     options.seed, platform::randomGenerator());
  std::string reason;
  if (!core.recorder.open(name, options.record, head, reason)) {
    std::fprintf(stderr, "%s: cannot record into %s: %s\n", name, options.record.c_str(),
                 reason.c_str());
    return false;
  }
  return true;
}

// One file named for two outputs, or for an output and the replay played, would end the run
// with one of them written over the other: refused with one line.
bool filesApart(const Options& options) {
  const struct {
    const char* option;
    const std::string& path;
  } screenshot = {"--screenshot", options.screenshot},
    others[] = {{"--record", options.record}, {"--replay", options.replay}};
  if (screenshot.path.empty()) return true;
  for (const auto& other : others) {
    if (other.path.empty() || !platform::sameFile(other.path.c_str(), screenshot.path.c_str())) {
      continue;
    }
    const std::string clash = std::string(other.option) + " and " + screenshot.option;
    std::fprintf(stderr, "%s: %s name the same file (%s and %s)\n", core.program.name,
                 inOwnTerms(clash).c_str(), other.path.c_str(), screenshot.path.c_str());
    return false;
  }
  return true;
}

// Opens the replay to record into, or reads the one to play, before the window opens: a
// file that will not do ends the run with one line. Returns the exit status for that, or 0.
int prepareReplay() {
  Options& options = core.options;
  if (!filesApart(options)) return 2;
  std::string reason;
  if (!options.screenshot.empty() && !platform::mayWrite(options.screenshot.c_str(), reason)) {
    std::fprintf(stderr, "%s: cannot write a screenshot to %s: %s\n", core.program.name,
                 options.screenshot.c_str(), reason.c_str());
    return OutputFailedStatus;
  }
  if (!options.replay.empty() && !readReplay(options)) return 2;
  if (!options.record.empty() && !openRecording(options)) return OutputFailedStatus;
  return 0;
}

}  // namespace

// A new process, as far as the core can tell: what the tests start each case from.
void resetCore() {
  core = Core{};
  input::reset();
  controls::reset();
  memory::reset();
  notice::reset();
  setProgramFolder("");
}

// What the start-up set, as the rest of the core reads it.
Options& options() { return core.options; }
const QeProgramInfo& program() { return core.program; }
const char* invocationName() { return core.invocationName; }

}  // namespace engine

using engine::core;

void qeProgram(const QeProgramInfo& program) {
  core.program = program;
  if (program.windowWidth > 0 && program.windowHeight > 0) {
    core.width = program.windowWidth;
    core.height = program.windowHeight;
  }
}

namespace engine {

namespace {

// The start-up every entry shares, from the command line in UTF-8 on: the options, the replay,
// the window, then the game's own main.
int startProgram(int argc, char** argv, QeGameMain gameMain, int interfaceVersion) {
  platform::prepareProcess();
  core.invocationName = argc > 0 && argv != nullptr ? argv[0] : nullptr;
  const QeProgramInfo& program = core.program;
  std::string error;
  switch (parseOptions(argc, argv, core.options, error)) {
    case ParseResult::Error:
      if (BoxWords box; inABox(true, box)) {
        std::fprintf(stderr, "%s\n", boxRefusal(program, error, box).c_str());
      } else {
        std::fprintf(stderr, "%s\n", refusal(program, error, core.command).c_str());
      }
      return 2;
    case ParseResult::Exit:
      return answer(program);
    case ParseResult::Run:
      break;
  }
  if (interfaceVersion != QeInterfaceVersion || !gameMain) {
    std::fprintf(stderr, "%s: the game was built for engine interface %d, this engine is %d\n",
                 program.name, interfaceVersion, QeInterfaceVersion);
    return 3;
  }
  if (int status = prepareReplay(); status != 0) return status;
  memory::failAllocation(core.options.failAlloc);
  if (!platform::start(program.name, core.width, core.height, core.options.fullScreen)) {
    core.recorder.discard();
    return 1;
  }
  // Drawn by the build beside the data, and installed with it.
  platform::setWindowIcon(resolveDataPath("../icons").c_str(), program.name);
  core.muted = core.options.mute;
  if (core.muted) platform::muteSound(true);
  core.source.startClock(platform::now(), core.options.fixedDt);
  return endProcess(gameMain());
}

}  // namespace

}  // namespace engine

int qeEntryPoint(int argc, char** argv, QeGameMain gameMain, int interfaceVersion) {
  return engine::startProgram(argc, argv, gameMain, interfaceVersion);
}

#ifdef _WIN32
namespace engine {
namespace {

// What the program's version resource says of it, for the run: core.program points into it.
platform::ProgramDescription described;
// The command line in UTF-8, which core.invocationName points into.
std::vector<std::string> arguments;

// The program's description, as main() hands it to qeProgram elsewhere. Without one (a program
// built without its resource), the run goes on under the engine's defaults, and says so.
void describeFrom(HINSTANCE__* instance) {
  std::string reason;
  if (!platform::describeProgram(instance, described, reason)) {
    std::fprintf(stderr, "%s: the program's version resource: %s\n", core.program.name,
                 reason.c_str());
    return;
  }
  QeProgramInfo program;
  program.name = described.name.c_str();
  program.fullName = described.fullName.c_str();
  program.version = described.version.c_str();
  program.windowWidth = described.windowWidth;
  program.windowHeight = described.windowHeight;
  program.installedData =
      described.installedData.empty() ? nullptr : described.installedData.c_str();
  qeProgram(program);
  core.command = described.fileName;
  core.summary = described.summary;
}

}  // namespace
}  // namespace engine

// The previous instance is always null on 32- and 64-bit Windows, and WinMain's command line is
// the system's own line in its ANSI code page, without the program's name, where a name outside
// that code page is lost: the platform reads the UTF-16 line instead.
int qeEntryPointWindows(HINSTANCE__* instance, HINSTANCE__*, char*, int showMode,
                        QeGameMain gameMain, int interfaceVersion) {
  engine::platform::prepareProcess();
  engine::describeFrom(instance);
  engine::platform::showFirstAs(showMode);
  engine::arguments = engine::platform::commandLine();
  if (engine::arguments.empty()) engine::arguments.emplace_back(core.program.name);
  std::vector<char*> argv;
  for (std::string& argument : engine::arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int status = engine::startProgram(static_cast<int>(engine::arguments.size()), argv.data(),
                                          gameMain, interfaceVersion);
  return engine::platform::finishRun(status);
}
#endif

int engine::endProcess(int result) {
  // A game that returned without running its loop.
  core.recorder.discard();
  platform::stop();
  // The run itself went well, but what it was asked to write is not there.
  if (result == 0 && (core.screenshotFailed || core.recorder.failed())) return OutputFailedStatus;
  return result;
}
