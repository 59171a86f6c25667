// The real program started and run as a hostile world would have it: without its standard
// descriptors, with a reader that has gone, with the X server going away under it or refusing
// it, with its window destroyed by another client, writing to a full disk, from a path longer
// than the kernel will name. It never hangs, never crashes and never reports a failure as a
// success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/programRunner.h"

namespace {

namespace fs = std::filesystem;

const std::string Program = VORLANE_PROGRAM;
const std::string Title = "Vorlane Homage - by Quillon";
// A silent device that always opens, so that no line of the sound's own comes in between.
const std::vector<std::string> SilentSound = {"SDL_AUDIODRIVER=dummy"};
// A device that refuses to open, for a log line at start-up.
const std::vector<std::string> RefusedSound = {"SDL_AUDIODRIVER=disk",
                                               "SDL_DISKAUDIOFILE=/nonexistent/out.raw"};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

TEST(HostileWorld, ClosedStandardDescriptorsAreAsIfOpenToNothing) {
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    std::string shown;
    for (int fd : closed) shown += std::to_string(fd) + " ";
    SCOPED_TRACE("closed: " + shown);
    VirtualDisplay display;
    ASSERT_TRUE(display.ok());
    const std::string shot = temporaryPath("closed-" + std::to_string(closed.size()) + ".png");
    LaunchOptions launch;
    launch.closed = closed;
    // With a log line to write, where a descriptor the program opened may have taken 2.
    RunningProgram running(Program, {"--frames", "30", "--screenshot", shot}, display.name(),
                           RefusedSound, launch);
    const ProgramRun run = running.wait(60.0);
    EXPECT_EQ(run.exitStatus, 0) << "hung or failed";
    EXPECT_EQ(readPicture(shot).width, 800);
    std::remove(shot.c_str());
  }
}

TEST(HostileWorld, LogLinesNobodyReadsAreDropped) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[0]);  // the reader is gone before the first line
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const std::string shot = temporaryPath("gone-reader.png");
  LaunchOptions launch;
  launch.standardError = pipeFds[1];
  // The missing sound device gives a line at start-up.
  RunningProgram running(Program, {"--frames", "30", "--screenshot", shot}, display.name(),
                         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/nonexistent/out.raw"},
                         launch);
  close(pipeFds[1]);
  const ProgramRun run = running.wait(60.0);
  EXPECT_EQ(run.exitStatus, 0) << "killed by the broken pipe";
  EXPECT_EQ(readPicture(shot).width, 800);
  std::remove(shot.c_str());
}

// However early or late the server goes, the program says so and ends with status 1. Before
// it has connected, that there is no display is the right thing to say.
TEST(HostileWorld, TheDisplayClosingEndsTheRunInOneLine) {
  const double moments[] = {0.0, 0.02, 0.05, 0.1, 0.3, 1.0};
  for (double moment : moments) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      SCOPED_TRACE("after " + std::to_string(moment) + " s, attempt " + std::to_string(attempt));
      // Stopped, its number must stay without a server: the game started under it must not
      // find another test's server there and play on.
      VirtualDisplay display("1024x768", "", VirtualDisplay::Numbered::Apart);
      ASSERT_TRUE(display.ok());
      RunningProgram running(Program, {}, display.name(), SilentSound);
      std::this_thread::sleep_for(std::chrono::duration<double>(moment));
      display.stop();
      const ProgramRun run = running.wait(60.0);
      EXPECT_EQ(run.exitStatus, 1) << "crashed, hung or ended otherwise";
      const std::vector<std::string> said = lines(run.errors);
      ASSERT_EQ(said.size(), 1u) << run.errors;
      const bool closed = said[0] == "vorlane: the display closed";
      const bool never = said[0].rfind("vorlane: cannot open the display", 0) == 0;
      EXPECT_TRUE(closed || (never && moment < 0.3)) << said[0];
    }
  }
}

// The replay's end record, 'E' and the frame count, closes a run that ended as it should.
bool endsWithItsEndRecord(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.size() < 9 || bytes[bytes.size() - 9] != 'E') return false;
  unsigned long long frames = 0;
  for (int i = 7; i >= 0; --i) {
    frames = frames << 8 | static_cast<unsigned char>(bytes[bytes.size() - 8 + size_t(i)]);
  }
  // Each frame record takes 10 bytes at least; a window gone before the first has none.
  return frames <= bytes.size() / 10;
}

// Another client may destroy the window without asking (`xdotool windowclose`, a window
// manager's kill): that is the window closed, early or late, and the run ends as a close does.
TEST(HostileWorld, AWindowDestroyedByAnotherClientEndsTheRunAsAClose) {
  for (const bool drawn : {false, true}) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      SCOPED_TRACE(std::string(drawn ? "after drawing" : "as it appears") + ", attempt " +
                   std::to_string(attempt));
      VirtualDisplay display;
      ASSERT_TRUE(display.ok());
      const std::string shot = temporaryPath("destroyed.png");
      const std::string replay = temporaryPath("destroyed.rpl");
      std::remove(shot.c_str());
      RunningProgram running(Program, {"--record", replay, "--screenshot", shot}, display.name(),
                             SilentSound);
      const unsigned long window = findWindow(display.name(), Title, 30.0);
      ASSERT_NE(window, 0u) << "the window never appeared";
      if (drawn) {
        ASSERT_TRUE(waitForDrawing(display.name(), 30.0));
      }
      ASSERT_TRUE(destroyWindow(display.name(), window));
      const ProgramRun run = running.wait(30.0);
      // The last frame is kept, as on any close: once one was drawn, there is one to keep. A
      // window gone before any frame reached it leaves no picture, which is said, with
      // status 4, as for any run that could not write what it was asked to.
      const bool kept = readPicture(shot).width == 800;
      EXPECT_TRUE(kept || !drawn) << "no screenshot of the last frame";
      EXPECT_EQ(run.exitStatus, kept ? 0 : 4)  // 4: what was asked for is not there
          << "hung, crashed or failed: " << run.errors;
      for (const std::string& line : lines(run.errors)) {
        const bool recorded = line.rfind("vorlane: recorded ", 0) == 0 ||
                              line.rfind("vorlane: nothing was recorded into ", 0) == 0;
        const bool noPicture = !kept && line.find(": no frame was drawn") != std::string::npos;
        EXPECT_TRUE(recorded || noPicture) << line;
      }
      // A recording that has frames ends with its end record; one gone before its first frame
      // leaves no file.
      std::ifstream recording(replay, std::ios::binary);
      EXPECT_TRUE(recording ? endsWithItsEndRecord(replay) : !kept) << "no end record";
      std::remove(shot.c_str());
      std::remove(replay.c_str());
    }
  }
}

// `xkill` kills the connection that made the window, while the server lives on: that is the
// window closed too, the last frame kept and the recording ended.
TEST(HostileWorld, AWindowWhoseConnectionIsKilledEndsTheRunAsAClose) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const std::string shot = temporaryPath("killed.png");
  const std::string replay = temporaryPath("killed.rpl");
  std::remove(shot.c_str());
  std::remove(replay.c_str());
  RunningProgram running(Program, {"--record", replay, "--screenshot", shot}, display.name(),
                         SilentSound);
  const unsigned long window = findWindow(display.name(), Title, 30.0);
  ASSERT_NE(window, 0u) << "the window never appeared";
  ASSERT_TRUE(waitForDrawing(display.name(), 30.0));
  ASSERT_TRUE(killClient(display.name(), window));
  const ProgramRun run = running.wait(30.0);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  for (const std::string& line : lines(run.errors)) {
    EXPECT_EQ(line.rfind("vorlane: recorded ", 0), 0u) << line;
  }
  EXPECT_EQ(readPicture(shot).width, 800) << "no screenshot of the last frame";
  EXPECT_TRUE(endsWithItsEndRecord(replay)) << "no end record";
  std::remove(shot.c_str());
  std::remove(replay.c_str());
}

// A display that cannot be opened is said in one line, with status 1: one with no server says
// so, and one whose server refuses the connection says what the server said.
TEST(HostileWorld, ADisplayThatCannotBeOpenedIsSaidInOneLine) {
  struct Case {
    const char* name;
    const char* serverCookie;  // null: no server at all
    const char* ourCookie;     // empty: none
    const char* saying;        // what the one line says
  };
  const Case cases[] = {
      {"no server", nullptr, "", "vorlane: cannot open the display (no X server)"},
      {"no cookie", "0123456789abcdef", "", "the X server refused the connection (Author"},
      {"a wrong cookie", "0123456789abcdef", "fedcba9876543210",
       "the X server refused the connection (Invalid MIT-MAGIC-COOKIE-1 key)"},
  };
  const std::string serverAuth = temporaryPath("server.auth");
  const std::string ourAuth = temporaryPath("our.auth");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeAuthorization(serverAuth, c.serverCookie ? c.serverCookie : ""));
    ASSERT_TRUE(writeAuthorization(ourAuth, c.ourCookie));
    VirtualDisplay display("1024x768", serverAuth, VirtualDisplay::Numbered::Apart);
    ASSERT_TRUE(display.ok());
    const std::string name = display.name();
    if (c.serverCookie == nullptr) display.stop();
    std::vector<std::string> environment = SilentSound;
    environment.push_back("XAUTHORITY=" + ourAuth);
    const ProgramRun run = runProgram(Program, {"--frames", "3"}, name, environment);
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<std::string> said = lines(run.errors);
    ASSERT_EQ(said.size(), 1u) << run.errors;
    EXPECT_NE(said[0].find(c.saying), std::string::npos) << said[0];
    if (c.serverCookie != nullptr) {
      EXPECT_EQ(said[0].rfind("vorlane: cannot open the display " + name + ": ", 0), 0u) << said[0];
    }
  }
  std::remove(serverAuth.c_str());
  std::remove(ourAuth.c_str());
}

// The command line is the game's: words that freeglut would take for its own options
// (-display, -indirect, -geometry, -iconic) are the values of the game's, here the names of
// recordings, and the run goes on to its end.
TEST(HostileWorld, TheWindowLibraryTakesNoneOfTheCommandLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--record", "-display", "--frames", "30"},
      {"--record", "-indirect", "--frames", "30"},
      {"--frames", "30", "--record", "-geometry"},
      {"--frames", "30", "--record", "-iconic"},
  };
  const fs::path folder = temporaryPath("freeglut-words");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const int workingFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(workingFolder, 0);
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  for (const std::vector<std::string>& args : cases) {
    const std::string& recording = args[args[0] == "--record" ? 1 : 3];
    SCOPED_TRACE("recording into " + recording);
    LaunchOptions launch;
    launch.workingFolder = workingFolder;
    RunningProgram running(Program, args, display.name(), SilentSound, launch);
    const ProgramRun run = running.wait(60.0);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_TRUE(endsWithItsEndRecord((folder / recording).string())) << "not recorded";
  }
  close(workingFolder);
  fs::remove_all(folder);
}

TEST(HostileWorld, WhatCannotBeWrittenIsReportedWithStatusFour) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const ProgramRun shot = runProgram(Program, {"--frames", "3", "--screenshot", "/dev/full"},
                                     display.name(), SilentSound);
  EXPECT_EQ(shot.exitStatus, 4);
  EXPECT_EQ(lines(shot.errors), std::vector<std::string>{
                                    "screenshot: cannot write /dev/full: No space left on device"});

  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    LaunchOptions launch;
    launch.standardOutput = "/dev/full";
    RunningProgram running(Program, {option}, "", {}, launch);
    const ProgramRun run = running.wait(30.0);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(lines(run.errors), std::vector<std::string>{"vorlane: cannot write to standard "
                                                          "output: No space left on device"});
  }
}

// A disk that fills up while the screenshot is written, played by a file-size limit: no part
// of a picture is left under the name asked for, nor beside it, and a picture already there
// stays as it was.
TEST(HostileWorld, AScreenshotCutShortLeavesNoFileBehind) {
  const fs::path folder = temporaryPath("full-disk");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path fresh = folder / "fresh.png";
  const fs::path kept = folder / "kept.png";
  std::ofstream(kept) << "an older picture";
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  for (const fs::path& shot : {fresh, kept}) {
    SCOPED_TRACE(shot.string());
    // The renderer's own cache would meet the limit too.
    std::vector<std::string> environment = SilentSound;
    environment.push_back("MESA_SHADER_CACHE_DISABLE=true");
    const ProgramRun run =
        runProgram("/usr/bin/prlimit",
                   {"--fsize=20000", Program, "--frames", "3", "--screenshot", shot.string()},
                   display.name(), environment);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(lines(run.errors), std::vector<std::string>{"screenshot: cannot write " +
                                                          shot.string() + ": File too large"});
  }
  EXPECT_FALSE(fs::exists(fresh));
  std::ifstream in(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
      << "a partial file was left";
  fs::remove_all(folder);
}

// A folder chain whose path is longer than the kernel will report for a running program,
// made and removed one step at a time, since no path to its end can be passed to a call.
class DeepFolder {
 public:
  static constexpr int Depth = 22;  // of 200-character names: some 4,400 characters

  DeepFolder() : top_(temporaryPath("deep")) {
    fs::remove_all(top_);
    fs::create_directories(top_);
    int at = open(top_.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < Depth && at >= 0; ++i) {
      mkdirat(at, Name.c_str(), 0700);
      const int next = openat(at, Name.c_str(), O_RDONLY | O_DIRECTORY);
      close(at);
      at = next;
    }
    bottom_ = at;
  }
  ~DeepFolder() {
    if (bottom_ >= 0) close(bottom_);
    // From the bottom up, by descriptors.
    for (int depth = Depth; depth > 0; --depth) {
      int at = open(top_.c_str(), O_RDONLY | O_DIRECTORY);
      for (int i = 0; i < depth - 1 && at >= 0; ++i) {
        const int next = openat(at, Name.c_str(), O_RDONLY | O_DIRECTORY);
        close(at);
        at = next;
      }
      if (at < 0) break;
      if (depth == Depth) removeContents(at);
      unlinkat(at, Name.c_str(), AT_REMOVEDIR);
      close(at);
    }
    fs::remove_all(top_);
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  int bottom() const { return bottom_; }

  // Copies a file into a folder under the bottom one.
  bool copyIn(const fs::path& from, const std::string& folder, mode_t mode = 0644) {
    mkdirat(bottom_, folder.c_str(), 0700);
    std::ifstream in(from, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    const std::string to = folder + "/" + from.filename().string();
    const int fd = openat(bottom_, to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    copied_.push_back(to);
    return written && !bytes.empty();
  }

 private:
  const std::string Name = std::string(200, 'd');

  void removeContents(int bottom) {
    for (const std::string& file : copied_) unlinkat(bottom, file.c_str(), 0);
    for (const char* folder : {"bin", "snd", "img"}) unlinkat(bottom, folder, AT_REMOVEDIR);
  }

  std::string top_;
  int bottom_ = -1;
  std::vector<std::string> copied_;
};

TEST(HostileWorld, AProgramDeeperThanTheKernelNamesStillFindsItsData) {
  DeepFolder deep;
  ASSERT_GE(deep.bottom(), 0);
  const fs::path built = fs::path(Program).parent_path().parent_path();
  ASSERT_TRUE(deep.copyIn(Program, "bin", 0755));
  for (const auto& sound : fs::directory_iterator(built / "snd")) {
    ASSERT_TRUE(deep.copyIn(sound.path(), "snd"));
  }
  ASSERT_TRUE(deep.copyIn(built / "img/victor28pt.tga", "img"));
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  LaunchOptions launch;
  launch.workingFolder = deep.bottom();
  RunningProgram running("./bin/vorlane", {"--frames", "3"}, display.name(), SilentSound, launch);
  const ProgramRun run = running.wait(60.0);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  // Every sound and the font load. (AddressSanitizer, in that build, has a line of its own
  // about the program's path.)
  for (const std::string& line : lines(run.errors)) {
    EXPECT_EQ(line.find("cannot"), std::string::npos) << line;
    EXPECT_EQ(line.find("qeSndNew"), std::string::npos) << line;
  }
}

}  // namespace
