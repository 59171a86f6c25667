// The backend as a whole: its parts started and stopped in order, and their events gathered
// for the core, which reads them once a frame.
#include "engine/platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "engine/platform/linux/desktop.h"

namespace engine::platform {
namespace {

struct Backend {
  bool started = false;
  std::vector<Event> pending;
};

Backend backendState;

// SDL reads its hints from its own threads too (the audio device's), so every hint is set
// before anything of SDL starts. South is the bottom face button on every pad, whatever its
// label says.
void setSdlHints() { SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0"); }

}  // namespace

void backend::report(const Event& event) { backendState.pending.push_back(event); }

void prepareProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, and so this one: those below it are open by now.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

bool start(int argc, char** argv, const char* programName, int width, int height, bool fullScreen) {
  if (backendState.started) return backend::windowAlive();
  if (!backend::openWindow(argc, argv, programName, width, height, fullScreen)) return false;
  backendState.started = true;
  backend::startKeyboard();
  setSdlHints();
  // The pads first: their start adds SDL hints, and SDL's audio thread reads the hints as it
  // starts, unlocked, so no thread of SDL's may run while any is added.
  backend::startPads();
  backend::startAudio();
  return true;
}

void stop() {
  if (!backendState.started) return;
  backend::stopPads();
  backend::stopAudio();
  backend::releaseImages(backend::windowAlive());
  backend::stopKeyboard();
  backend::closeWindow();
  backendState = Backend{};
}

void runFrames(bool (*turn)(void*), void (*)(void*), void* context, bool) {
  while (turn(context)) {
  }
}

void pollEvents(std::vector<Event>& events) {
  backend::pumpWindowEvents();
  backend::pumpWatchedWindow();
  backend::releaseKeysUpOnServer();
  backend::pumpPads();
  events.insert(events.end(), backendState.pending.begin(), backendState.pending.end());
  backendState.pending.clear();
}

}  // namespace engine::platform
