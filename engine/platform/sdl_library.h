// SDL and SDL_mixer, opened at run time on SDL's start-up thread instead of linked. With the
// codec libraries SDL_mixer needs they come to some sixty shared libraries, which would cost
// every start about 10 ms before the window could even open. Should they be missing, the game
// runs silent and without pads.
//
// The backend calls them through `sdl`, by their own names: sdl.SDL_InitSubSystem(...). Types,
// constants and macros come from the headers as usual.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

namespace engine::platform {

// Every SDL and SDL_mixer function the backend calls.
#define VORLANE_SDL_FUNCTIONS(X)   \
  X(SDL_GameControllerClose)       \
  X(SDL_GameControllerGetAxis)     \
  X(SDL_GameControllerGetButton)   \
  X(SDL_GameControllerGetJoystick) \
  X(SDL_GameControllerName)        \
  X(SDL_GameControllerOpen)        \
  X(SDL_GetError)                  \
  X(SDL_InitSubSystem)             \
  X(SDL_JoystickInstanceID)        \
  X(SDL_PollEvent)                 \
  X(SDL_QuitSubSystem)             \
  X(SDL_RWFromConstMem)            \
  X(SDL_ResetHint)                 \
  X(SDL_SetHint)                   \
  X(SDL_SetHintWithPriority)       \
  X(SDL_TLSCleanup)                \
  X(SDL_WasInit)                   \
  X(Mix_AllocateChannels)          \
  X(Mix_CloseAudio)                \
  X(Mix_FreeChunk)                 \
  X(Mix_GroupChannels)             \
  X(Mix_GroupOldest)               \
  X(Mix_HaltChannel)               \
  X(Mix_LoadWAV_RW)                \
  X(Mix_OpenAudioDevice)           \
  X(Mix_PlayChannelTimed)          \
  X(Mix_QuickLoad_RAW)             \
  X(Mix_ReserveChannels)

struct SdlLibrary {
#define VORLANE_SDL_POINTER(name) decltype(&::name) name = nullptr;
  VORLANE_SDL_FUNCTIONS(VORLANE_SDL_POINTER)
#undef VORLANE_SDL_POINTER
};

// Filled by openSdl(); all null until then.
extern SdlLibrary sdl;

// Opens both libraries and finds every function, once; later calls give the first answer.
// On failure `reason` says what was missing. Called on one thread at a time.
bool openSdl(std::string& reason);
// Whether openSdl() has succeeded.
bool sdlOpen();

}  // namespace engine::platform
