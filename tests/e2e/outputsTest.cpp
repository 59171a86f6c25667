// What the real program is asked to write, a recording or a screenshot, is never lost: an
// older recording stays until a new one has frames, a full disk leaves whole frames, one file
// is never named for two outputs, and a pipe nobody reads is refused instead of waited on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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
const std::vector<std::string> SilentSound = {"SDL_AUDIODRIVER=dummy"};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) found.push_back(line);
  return found;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

long entries(const fs::path& folder) {
  return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

// A folder of the test's own, empty to begin with and gone at the end.
struct Folder {
  explicit Folder(const std::string& name) : path(temporaryPath(name)) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  fs::path path;
};

// A seeded script of 10-byte frames, and frame N's time N / 10 s, after the header:
// "qe replay\nformat 2\nprogram 0.1.0\nengine 112\nseed 1\nrandom glibc\nframes\n".
constexpr size_t HeaderBytes = 71;
std::vector<std::string> scripted(const std::string& replay, int frames) {
  return {"--seed",   "1",   "--fixed-dt", "0.1", "--frames", std::to_string(frames),
          "--record", replay};
}

TEST(Outputs, AnOlderRecordingIsReplacedOnlyByOneWithFrames) {
  Folder folder("older-recording");
  const fs::path replay = folder.path / "good.rpl";
  fs::copy_file(fs::path(VORLANE_RECORDED_GAMES) / "turnsAndShots.rpl", replay);
  const std::string older = contents(replay);
  // No display: the run ends before its first frame.
  const ProgramRun failed = runProgram(Program, {"--record", replay.string()}, "", SilentSound);
  EXPECT_EQ(failed.exitStatus, 1) << failed.errors;
  EXPECT_TRUE(contents(replay) == older) << "the older recording was touched";
  EXPECT_EQ(entries(folder.path), 1) << "a partial file was left";

  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const ProgramRun run =
      runProgram(Program, scripted(replay.string(), 5), display.name(), SilentSound);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(lines(run.errors),
            std::vector<std::string>{"vorlane: recorded 5 frames (0.5 s) into " + replay.string()});
  EXPECT_EQ(contents(replay).size(), HeaderBytes + 5 * 10 + 9)
      << "the header, five frames and the end";
  EXPECT_EQ(entries(folder.path), 1) << "a partial file was left";
}

// A file-size limit plays a disk that fills up while the game runs.
TEST(Outputs, ADiskFillingMidGameLeavesARecordingThatPlaysToItsLastWholeFrame) {
  Folder folder("filling-disk");
  const fs::path replay = folder.path / "mid.rpl";
  std::vector<std::string> args = {"--fsize=" + std::to_string(HeaderBytes + 40 * 10 + 4), Program};
  for (const std::string& a : scripted(replay.string(), 100)) args.push_back(a);
  std::vector<std::string> environment = SilentSound;
  environment.push_back("MESA_SHADER_CACHE_DISABLE=true");
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const ProgramRun run = runProgram("/usr/bin/prlimit", args, display.name(), environment);
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(lines(run.errors),
            std::vector<std::string>{"vorlane: the replay " + replay.string() +
                                     " is cut short after 40 frames (4.0 s): File too large"});
  EXPECT_EQ(contents(replay).size(), HeaderBytes + 40 * 10) << "not cut at a whole frame";
  const ProgramRun played =
      runProgram(Program, {"--replay", replay.string(), "--unpaced"}, display.name(), SilentSound);
  EXPECT_EQ(played.exitStatus, 0) << played.errors;
}

// A file its owner protected from writing (chmod 444) is not replaced by an output's rename:
// refused before the window with one line and status 4, and left as it was. As a player runs
// it, as an ordinary user: the superuser may write anything, so a test run as root plays the
// program as nobody.
TEST(Outputs, AWriteProtectedFileIsRefusedBeforeTheWindowAndKept) {
  Folder folder("write-protected");
  fs::permissions(folder.path, fs::perms::all);
  const fs::path recording = folder.path / "ro.rpl";
  const fs::path shot = folder.path / "ro.png";
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--record", recording.string(), "--frames", "30"},
       "vorlane: cannot record into " + recording.string() + ": the file is write-protected"},
      {{"--screenshot", shot.string(), "--frames", "30"},
       "vorlane: cannot write a screenshot to " + shot.string() + ": the file is write-protected"},
  };
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    for (const fs::path& file : {recording, shot}) {
      std::ofstream(file) << "kept";
      fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    std::string program = Program;
    std::vector<std::string> args = c.args;
    if (geteuid() == 0) {
      args.insert(args.begin(), {"--reuid=nobody", "--regid=nogroup", "--clear-groups", Program});
      program = "/usr/bin/setpriv";
    }
    const ProgramRun run = runProgram(program, args, display.name(), SilentSound);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(lines(run.errors), std::vector<std::string>{c.line});
    for (const fs::path& file : {recording, shot}) {
      EXPECT_EQ(contents(file), "kept");
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    EXPECT_EQ(entries(folder.path), 2) << "something was left beside them";
  }
}

TEST(Outputs, OneFileNamedForTwoOutputsIsRefusedBeforeTheWindow) {
  Folder folder("same-file");
  const fs::path& at = folder.path;
  fs::create_directories(at / "sub");
  fs::copy_file(fs::path(VORLANE_RECORDED_GAMES) / "turnsAndShots.rpl", at / "r.rpl");
  fs::create_hard_link(at / "r.rpl", at / "hard.rpl");
  fs::create_symlink(at / "r.rpl", at / "soft.rpl");
  fs::create_directory_symlink(at / "sub", at / "over");
  const std::string older = contents(at / "r.rpl");
  const auto in = [&](const std::string& name) { return (at / name).string(); };
  const std::vector<std::vector<std::string>> cases = {
      {"--record", in("new.rpl"), "--screenshot", in("new.rpl")},
      {"--record", in("r.rpl"), "--screenshot", in("./r.rpl")},
      {"--record", in("new.rpl"), "--screenshot", in("sub/../new.rpl")},
      {"--record", in("over/new.png"), "--screenshot", in("sub/new.png")},
      {"--record", in("hard.rpl"), "--screenshot", in("r.rpl")},
      {"--screenshot", in("soft.rpl"), "--record", in("r.rpl")},
      {"--replay", in("r.rpl"), "--screenshot", in("r.rpl")},
      {"--replay", in("soft.rpl"), "--screenshot", in("hard.rpl")},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[1] + " and " + args[3]);
    // With no display, a run that got as far as the window would end with status 1.
    const ProgramRun run = runProgram(Program, args, "", SilentSound);
    EXPECT_EQ(run.exitStatus, 2);
    const std::vector<std::string> said = lines(run.errors);
    ASSERT_EQ(said.size(), 1u) << run.errors;
    EXPECT_NE(said[0].find("name the same file"), std::string::npos) << said[0];
  }
  EXPECT_TRUE(contents(at / "r.rpl") == older);
  EXPECT_FALSE(fs::exists(at / "new.rpl"));
  EXPECT_FALSE(fs::exists(at / "sub/new.png"));
}

// Reads a FIFO, without waiting for a writer, until told to stop.
class PipeReader {
 public:
  explicit PipeReader(const fs::path& fifo)
      : fd_(open(fifo.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this] { drain(); }) {}
  ~PipeReader() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  // What came through, once the writer has finished.
  std::string finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  void drain() {
    char buffer[4096];
    for (bool last = false; fd_ >= 0 && !last;) {
      last = stop_;
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        bytes_.append(buffer, static_cast<size_t>(got));
        last = false;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::string bytes_;
  std::thread thread_;
};

TEST(Outputs, APipeIsWrittenWhileSomeoneReadsItAndRefusedWhenNobodyDoes) {
  Folder folder("pipe");
  const fs::path fifo = folder.path / "out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  const struct {
    std::vector<std::string> args;
    std::string starts;  // what a reader gets first
  } cases[] = {
      {{"--record", fifo.string(), "--frames", "3"}, "qe replay\n"},
      {{"--screenshot", fifo.string(), "--frames", "3"}, "\x89PNG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    {
      RunningProgram running(Program, c.args, display.name(), SilentSound);
      const ProgramRun run = running.wait(30.0);
      EXPECT_EQ(run.exitStatus, 4) << "waited for a reader, or did not say it could not write";
      EXPECT_EQ(lines(run.errors).size(), 1u) << run.errors;
    }
    PipeReader reader(fifo);
    RunningProgram running(Program, c.args, display.name(), SilentSound);
    const ProgramRun run = running.wait(30.0);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(reader.finish().rfind(c.starts, 0), 0u);
  }
}

}  // namespace
