#include "engine/platform/sdl_library.h"

#include <dlfcn.h>

#include <cstring>

namespace engine::platform {

SdlLibrary sdl;

namespace {

struct Opening {
  bool tried = false;
  bool open = false;
  std::string reason;
};

Opening opening;

// Finds a function by its name in the library it comes from: SDL_mixer's begin with "Mix_".
template <typename Function>
bool find(void* core, void* mixer, const char* name, Function& function) {
  void* library = std::strncmp(name, "Mix_", 4) == 0 ? mixer : core;
  // dlsym hands functions back as object pointers; POSIX makes the conversion well defined.
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

std::string dlReason() {
  const char* error = dlerror();
  return error != nullptr ? error : "cannot open it";
}

bool openBoth(std::string& reason) {
  // Never closed: SDL keeps threads and handlers of its own to the end of the process.
  void* core = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (core == nullptr) {
    reason = dlReason();
    return false;
  }
  void* mixer = dlopen("libSDL2_mixer-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (mixer == nullptr) {
    reason = dlReason();
    return false;
  }
  SdlLibrary found;
#define VORLANE_SDL_FIND(name)                 \
  if (!find(core, mixer, #name, found.name)) { \
    reason = "it has no " #name;               \
    return false;                              \
  }
  VORLANE_SDL_FUNCTIONS(VORLANE_SDL_FIND)
#undef VORLANE_SDL_FIND
  sdl = found;
  return true;
}

}  // namespace

bool openSdl(std::string& reason) {
  if (!opening.tried) {
    opening.tried = true;
    opening.open = openBoth(opening.reason);
  }
  reason = opening.reason;
  return opening.open;
}

bool sdlOpen() { return opening.open; }

}  // namespace engine::platform
