#include "e2e/programRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

// Starts Xvfb on `display` (":N"), or on the lowest free number when it is empty, and returns
// the number it took once it is ready; -1 when it did not start. pid receives the server's.
int startServer(const std::string& display, const std::string& screen,
                const std::string& authorization, int& pid) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDERR_FILENO);
    dup2(devnull, STDOUT_FILENO);
    std::string fd = std::to_string(fds[1]);
    std::vector<const char*> args = {"Xvfb"};
    if (!display.empty()) args.push_back(display.c_str());
    for (const char* arg :
         {"-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp"}) {
      args.push_back(arg);
    }
    if (!authorization.empty()) {
      args.push_back("-auth");
      args.push_back(authorization.c_str());
    }
    args.push_back(nullptr);
    execvp("Xvfb", const_cast<char* const*>(args.data()));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
  }
  return std::atoi(number.c_str());
}

// Numbers no server of the other tests reaches: theirs take the lowest free ones.
constexpr int FirstNumberApart = 3000;
constexpr int NumbersApart = 2000;

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& screenSize, const std::string& authorization,
                               Numbered numbered) {
  const std::string screen = screenSize + "x24";
  if (numbered == Numbered::Lowest) {
    const int number = startServer("", screen, authorization, pid_);
    if (number >= 0) name_ = ":" + std::to_string(number);
    return;
  }
  // A few tries from a place of this process's own, in case another test holds one.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int number = FirstNumberApart + (getpid() * 7 + attempt) % NumbersApart;
    if (startServer(":" + std::to_string(number), screen, authorization, pid_) == number) {
      name_ = ":" + std::to_string(number);
      return;
    }
  }
}

VirtualDisplay::~VirtualDisplay() { stop(); }

void VirtualDisplay::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool writeAuthorization(const std::string& path, const std::string& cookie) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Each field is a big-endian 16-bit length, then its bytes; a wildcard family (0xffff) with
  // no address and no display number matches every display.
  auto field = [&out](const std::string& bytes) {
    out.put(static_cast<char>(bytes.size() >> 8)).put(static_cast<char>(bytes.size() & 0xff));
    out << bytes;
  };
  if (!cookie.empty()) {
    out.put('\xff').put('\xff');
    field("");
    field("");
    field("MIT-MAGIC-COOKIE-1");
    field(cookie);
  }
  return static_cast<bool>(out.flush());
}

std::string temporaryPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/vorlane-e2e-" + std::to_string(getpid()) +
         "-" + name;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& display,
                               const std::vector<std::string>& environment,
                               const LaunchOptions& launch) {
  static int serial = 0;
  ++serial;
  outPath_ = temporaryPath("stdout-" + std::to_string(serial) + ".txt");
  errPath_ = temporaryPath("stderr-" + std::to_string(serial) + ".txt");
  std::vector<std::string> replaced = {"DISPLAY=", "DBUS_SESSION_BUS_ADDRESS="};
  for (const std::string& e : environment) replaced.push_back(e.substr(0, e.find('=') + 1));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    const bool kept = std::none_of(replaced.begin(), replaced.end(), [&](const std::string& name) {
      return entry.rfind(name, 0) == 0;
    });
    if (kept) env.push_back(entry);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  // A session bus that is not there, as on a machine without a desktop, but one that fails at
  // once. With none named, libdbus forks a dbus-launch from SDL's audio start-up to look for
  // one, and in the sanitizer build that child can hang in AddressSanitizer's allocator (clang
  // 14's is not safe across fork) if another thread (the renderer's) held its lock.
  env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vorlane-tests");
  env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
  // Under AddressSanitizer, leave leak reports to the engine's own count of live objects:
  // Mesa's driver is unloaded before exit, so LeakSanitizer cannot tell its allocations
  // from ours and reports them all.
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (const std::string& e : environment) env.push_back(e);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string& out = launch.standardOutput.empty() ? outPath_ : launch.standardOutput;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (launch.standardError >= 0) {
    posix_spawn_file_actions_adddup2(&actions, launch.standardError, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  for (int fd : launch.closed) posix_spawn_file_actions_addclose(&actions, fd);
  if (launch.workingFolder >= 0) {
    posix_spawn_file_actions_addfchdir_np(&actions, launch.workingFolder);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram() {
  if (!collected_) wait(0.0);
}

bool RunningProgram::signal(int number) {
  return pid_ > 0 && !collected_ && kill(pid_, number) == 0;
}

ProgramRun RunningProgram::wait(double timeoutSeconds) {
  ProgramRun run;
  if (pid_ > 0 && !collected_) {
    int status = 0;
    int waited = 0;
    struct rusage usage {};
    // Poll in small steps; a hung program is killed rather than hanging the suite.
    while ((waited = wait4(pid_, &status, WNOHANG, &usage)) == 0 && timeoutSeconds > 0) {
      usleep(20000);
      timeoutSeconds -= 0.02;
    }
    if (waited == 0) {
      kill(pid_, SIGKILL);
      wait4(pid_, &status, 0, &usage);
    }
    if (waited > 0 && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    run.peakResidentKiB = usage.ru_maxrss;
  }
  collected_ = true;
  run.output = slurp(outPath_);
  run.errors = slurp(errPath_);
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
  return run;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& display, const std::vector<std::string>& environment) {
  RunningProgram running(program, args, display, environment);
  return running.wait();
}

Picture readPicture(const std::string& path) {
  Picture picture;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
  if (!pixels) return Picture{};
  picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) *
                                          static_cast<size_t>(picture.height) * 3);
  stbi_image_free(pixels);
  return picture;
}
