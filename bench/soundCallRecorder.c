/* The recorder's other half: the calls with which the program sets SDL up, opens its sound
 * device, loads its sounds and plays them, so that the replay holds the same libraries, the
 * same device and the same sounds as the program and plays what it played when it played it.
 *
 * Only the program's own calls are written: a call made from inside another (SDL_mixer opening
 * SDL's audio, say) is passed on and not written, as the replay's outer call makes it again.
 * A failed call is written too, so the replay fails the same way and takes the same way round
 * (the silent driver when there is no sound device). Before the recorded frames every call is
 * kept, the plays included, so the music started at the beginning plays on; SDL's events are
 * taken only in the frames, as the replay takes them once a frame. */
#define _GNU_SOURCE

#include <SDL.h>
#include <SDL_mixer.h>
#include <stdlib.h>

#include "callRecorder.h"

/* The sounds by the order of their loading, as the recording names them. */
static struct {
  Mix_Chunk** chunks;
  size_t count;
  size_t capacity;
} sounds;

/* How deep in wrapped calls the program is: 1 inside its own call. */
static int depth;

static int outermost(enum RecordedKind kind) { return depth == 0 && recorderKeeps(kind); }

static uint32_t soundNumber(const Mix_Chunk* chunk) {
  for (size_t i = 0; i < sounds.count; ++i) {
    if (sounds.chunks[i] == chunk) return (uint32_t)i;
  }
  return UINT32_MAX;
}

static void remember(Mix_Chunk* chunk) {
  if (sounds.count == sounds.capacity) {
    sounds.capacity = sounds.capacity ? 2 * sounds.capacity : 16;
    Mix_Chunk** grown = realloc(sounds.chunks, sounds.capacity * sizeof *grown);
    if (grown == NULL) abort();
    sounds.chunks = grown;
  }
  sounds.chunks[sounds.count++] = chunk;
}

static void putText(const char* text) {
  const uint32_t bytes = text != NULL ? (uint32_t)strlen(text) : 0;
  putU32(bytes);
  recorderPut(text, bytes);
}

static SDL_bool recordHint(const char* name, const char* value, unsigned priority, SDL_bool set) {
  if (outermost(StateCall)) {
    putOp(OpSdlSetHint);
    putU8(priority);
    putText(name);
    putText(value);
  }
  return set;
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
  REAL(SDL_SetHint, SDL_bool, (const char*, const char*));
  ++depth;
  const SDL_bool set = real(name, value);
  --depth;
  return recordHint(name, value, 255, set);
}

SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority) {
  REAL(SDL_SetHintWithPriority, SDL_bool, (const char*, const char*, SDL_HintPriority));
  ++depth;
  const SDL_bool set = real(name, value, priority);
  --depth;
  return recordHint(name, value, (unsigned)priority, set);
}

/* The calls of one int (or one unsigned) that return one. */
#define ONE_NUMBER_CALL(name, result, type, op, put) \
  result name(type value) {                          \
    REAL(name, result, (type));                      \
    ++depth;                                         \
    const result got = real(value);                  \
    --depth;                                         \
    if (outermost(StateCall)) {                      \
      putOp(op);                                     \
      put(value);                                    \
    }                                                \
    return got;                                      \
  }
ONE_NUMBER_CALL(SDL_InitSubSystem, int, Uint32, OpSdlInit, putU32)
ONE_NUMBER_CALL(Mix_AllocateChannels, int, int, OpMixAllocate, putI32)
ONE_NUMBER_CALL(Mix_ReserveChannels, int, int, OpMixReserve, putI32)
ONE_NUMBER_CALL(Mix_HaltChannel, int, int, OpMixHalt, putI32)

/* And those that return nothing. */
#define ONE_NUMBER_ACTION(name, type, op, put) \
  void name(type value) {                      \
    REAL(name, void, (type));                  \
    ++depth;                                   \
    real(value);                               \
    --depth;                                   \
    if (outermost(StateCall)) {                \
      putOp(op);                               \
      put(value);                              \
    }                                          \
  }
ONE_NUMBER_ACTION(SDL_QuitSubSystem, Uint32, OpSdlQuit, putU32)
ONE_NUMBER_ACTION(Mix_Pause, int, OpMixPause, putI32)
ONE_NUMBER_ACTION(Mix_Resume, int, OpMixResume, putI32)

int SDL_PollEvent(SDL_Event* event) {
  REAL(SDL_PollEvent, int, (SDL_Event*));
  ++depth;
  const int got = real(event);
  --depth;
  if (got == 0 && outermost(DrawingCall)) putOp(OpSdlPollEvents);
  return got;
}

int Mix_OpenAudioDevice(int rate, Uint16 format, int channels, int samples, const char* device,
                        int allowedChanges) {
  REAL(Mix_OpenAudioDevice, int, (int, Uint16, int, int, const char*, int));
  ++depth;
  const int got = real(rate, format, channels, samples, device, allowedChanges);
  --depth;
  if (device != NULL) fputs("soundCallRecorder: a named device is opened as the default\n", stderr);
  if (outermost(StateCall)) {
    putOp(OpMixOpen);
    putI32(rate);
    putU32(format);
    putI32(channels);
    putI32(samples);
    putI32(allowedChanges);
  }
  return got;
}

void Mix_CloseAudio(void) {
  REAL(Mix_CloseAudio, void, (void));
  ++depth;
  real();
  --depth;
  if (outermost(StateCall)) putOp(OpMixClose);
}

int Mix_GroupChannels(int from, int to, int tag) {
  REAL(Mix_GroupChannels, int, (int, int, int));
  ++depth;
  const int got = real(from, to, tag);
  --depth;
  if (outermost(StateCall)) {
    putOp(OpMixGroup);
    putI32(from);
    putI32(to);
    putI32(tag);
  }
  return got;
}

/* The file's bytes are read from the source first, which is then wound back for the real load. */
Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* source, int freeSource) {
  REAL(Mix_LoadWAV_RW, Mix_Chunk*, (SDL_RWops*, int));
  void* bytes = NULL;
  size_t size = 0;
  const int recorded = depth == 0 && recorderKeeps(StateCall);
  if (recorded && source != NULL) {
    const Sint64 start = SDL_RWtell(source);
    const Sint64 end = SDL_RWsize(source);
    if (start >= 0 && end >= start) {
      size = (size_t)(end - start);
      bytes = malloc(size > 0 ? size : 1);
      if (bytes == NULL || SDL_RWread(source, bytes, 1, size) != size ||
          SDL_RWseek(source, start, RW_SEEK_SET) != start) {
        fputs("soundCallRecorder: a sound's bytes could not be read\n", stderr);
        abort();
      }
    }
  }
  ++depth;
  Mix_Chunk* chunk = real(source, freeSource);
  --depth;
  if (depth == 0) remember(chunk);
  if (recorded) {
    putOp(OpMixLoad);
    putU32((uint32_t)size);
    recorderPut(bytes, size);
  }
  free(bytes);
  return chunk;
}

void Mix_FreeChunk(Mix_Chunk* chunk) {
  REAL(Mix_FreeChunk, void, (Mix_Chunk*));
  const uint32_t number = soundNumber(chunk);
  ++depth;
  real(chunk);
  --depth;
  if (number != UINT32_MAX && outermost(StateCall)) {
    putOp(OpMixFree);
    putU32(number);
  }
}

int Mix_VolumeChunk(Mix_Chunk* chunk, int volume) {
  REAL(Mix_VolumeChunk, int, (Mix_Chunk*, int));
  ++depth;
  const int got = real(chunk, volume);
  --depth;
  if (outermost(StateCall)) {
    putOp(OpMixChunkVolume);
    putU32(soundNumber(chunk));
    putI32(volume);
  }
  return got;
}

int Mix_Volume(int channel, int volume) {
  REAL(Mix_Volume, int, (int, int));
  ++depth;
  const int got = real(channel, volume);
  --depth;
  /* A volume of -1 only asks. */
  if (volume >= 0 && outermost(StateCall)) {
    putOp(OpMixVolume);
    putI32(channel);
    putI32(volume);
  }
  return got;
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) {
  REAL(Mix_PlayChannelTimed, int, (int, Mix_Chunk*, int, int));
  ++depth;
  const int got = real(channel, chunk, loops, ticks);
  --depth;
  if (outermost(StateCall)) {
    putOp(OpMixPlay);
    putI32(channel);
    putU32(soundNumber(chunk));
    putI32(loops);
    putI32(ticks);
  }
  return got;
}
