// Sounds by name, played through SDL2_mixer. Each of the eight voices is a mixer channel of
// its own; sounds without a voice share the channels above them.
//
// The device opens on SDL's start-up thread (sdl_startup.cpp) while the window opens. A sound
// in the mixer's own format loads without it and gets its chunk once the device is there;
// plays asked for before then are queued and started then, in order.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/backend.h"
#include "engine/platform/sdl_library.h"
#include "engine/qe.h"

namespace engine::platform {
namespace {

using backend::littleEndian16;
using backend::littleEndian32;

constexpr int VoiceChannels = static_cast<int>(QeSoundVoiceCount);  // channels 0 to 7
constexpr int SharedChannels = 8;
constexpr int SharedGroup = 1;
// The music, our longest sound, is a few MB; a file past this is not one of ours, and
// decoded at the device's rate it would take several times as much memory.
constexpr size_t MaxSoundBytes = size_t(64) << 20;
// The mixer's format, fixed whatever the device's: SDL converts the mix for the device. Every
// sound of the game is mono, and mixing in mono keeps the loaded sounds half the size.
constexpr int MixerRate = 44100;
constexpr Uint16 MixerFormat = AUDIO_S16SYS;
constexpr int MixerChannels = 1;
constexpr int MixerBufferSamples = 1024;
// Plays asked for before the device is open: a handful in the first frames at most.
constexpr size_t MaxQueuedPlays = 64;

struct Sound {
  bool loaded = false;
  // Null for a stop-all entry or a failed load, and until the device is open.
  Mix_Chunk* chunk = nullptr;
  // A sound in the mixer's format: the file's bytes, whose samples the chunk plays.
  std::vector<unsigned char> file;
  const unsigned char* samples = nullptr;
  size_t sampleBytes = 0;
  unsigned flags = 0;
};

struct AudioState {
  // Set on SDL's start-up thread; the main thread reads them only once SDL has settled.
  bool subsystemUp = false;
  bool mixerOpen = false;
  std::unordered_map<std::string, Sound> sounds;  // nodes: a Sound stays where it is
  std::vector<const Sound*> queuedPlays;
};

AudioState audio;

// alsa-lib prints a many-line complaint of its own when there is no sound card, on top of
// SDL's one-line error, so hush it while the device opens. SDL loads the same library.
class AlsaHush {
 public:
  AlsaHush() {
    library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (library_ != nullptr) {
      setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    }
    if (setHandler_ != nullptr) setHandler_(ignore);
  }
  ~AlsaHush() {
    if (setHandler_ != nullptr) setHandler_(nullptr);  // back to alsa-lib's default
    if (library_ != nullptr) dlclose(library_);
  }
  AlsaHush(const AlsaHush&) = delete;
  AlsaHush& operator=(const AlsaHush&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void ignore(const char*, int, const char*, int, const char*, ...) {}

  void* library_ = nullptr;
  SetHandler setHandler_ = nullptr;
};

bool openMixer() {
  if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  audio.subsystemUp = true;
  // No changes allowed: the mixer keeps its format and SDL converts for the device.
  if (sdl.Mix_OpenAudioDevice(MixerRate, MixerFormat, MixerChannels, MixerBufferSamples, nullptr,
                              0) != 0) {
    return false;
  }
  audio.mixerOpen = true;
  sdl.Mix_AllocateChannels(VoiceChannels + SharedChannels);
  // Keeps playing with channel -1 off the voices.
  sdl.Mix_ReserveChannels(VoiceChannels);
  sdl.Mix_GroupChannels(VoiceChannels, VoiceChannels + SharedChannels - 1, SharedGroup);
  return true;
}

void closeMixer() {
  if (audio.mixerOpen) sdl.Mix_CloseAudio();
  if (audio.subsystemUp) sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio.mixerOpen = false;
  audio.subsystemUp = false;
}

// The voice a sound's flags pick, lowest bit first, or -1 for none.
int voiceOf(unsigned flags) {
  for (unsigned voice = 0; voice < QeSoundVoiceCount; ++voice) {
    if (flags & (1u << (QeSoundVoiceFirstBit + voice))) return static_cast<int>(voice);
  }
  return -1;
}

void freeSound(Sound& sound) {
  // Mix_FreeChunk halts any channel still playing it, before its samples go.
  if (sound.chunk != nullptr) sdl.Mix_FreeChunk(sound.chunk);
  sound = Sound{};
}

// The chunk of a sound in the mixer's format, once the mixer is open. The chunk does not own
// the samples: they stay with the sound.
void makeChunk(Sound& sound) {
  if (!audio.mixerOpen || sound.chunk != nullptr || sound.samples == nullptr) return;
  sound.chunk = sdl.Mix_QuickLoad_RAW(const_cast<Uint8*>(sound.samples),
                                      static_cast<Uint32>(sound.sampleBytes));
}

void logLoadFailure(const char* path, const char* reason) {
  writeLog(("audio: cannot load " + std::string(path) + ": " + reason).c_str());
}

// A "fmt " chunk of 16-bit mono PCM at the mixer's rate, whose samples are the mixer's as
// they stand (on a little-endian machine, as WAV samples are little-endian).
bool inMixerFormat(const unsigned char* format, size_t size) {
  constexpr uint32_t Pcm = 1;
  return SDL_BYTEORDER == SDL_LIL_ENDIAN && MixerFormat == AUDIO_S16LSB && size >= 16 &&
         littleEndian16(format) == Pcm && littleEndian16(format + 2) == MixerChannels &&
         littleEndian32(format + 4) == MixerRate && littleEndian16(format + 12) == 2 &&
         littleEndian16(format + 14) == 16;
}

void playChunk(const Sound& sound) {
  const int loops = (sound.flags & QeSoundLoop) ? -1 : 0;
  const int voice = voiceOf(sound.flags);
  if (voice >= 0) {
    // Restart rather than pile up.
    sdl.Mix_HaltChannel(voice);
    sdl.Mix_PlayChannelTimed(voice, sound.chunk, loops, -1);
    return;
  }
  if (sdl.Mix_PlayChannelTimed(-1, sound.chunk, loops, -1) >= 0) return;
  // Every shared channel busy: the newest sound wins over the oldest.
  const int oldest = sdl.Mix_GroupOldest(SharedGroup);
  if (oldest < 0) return;
  sdl.Mix_HaltChannel(oldest);
  sdl.Mix_PlayChannelTimed(oldest, sound.chunk, loops, -1);
}

}  // namespace

// SDL allocates a WAV's data chunk at the size its header claims and plays a short one as far
// as it goes, so a damaged size would cost gigabytes or pass for a sound. Every chunk up to
// the data must be there in full.
backend::WavCheck backend::checkWav(const unsigned char* bytes, size_t size, std::string& reason) {
  WavCheck wav;
  reason.clear();
  if (size == 0) {
    reason = "empty file";
  } else if (size > MaxSoundBytes) {
    reason = "larger than any sound of ours";
  } else if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
             std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    reason = "not a WAV file";
  }
  if (!reason.empty()) return wav;
  bool mixerFormat = false;
  for (size_t at = 12; size - at >= 8;) {
    const size_t claimed = littleEndian32(bytes + at + 4);
    const size_t there = size - (at + 8);
    const bool data = std::memcmp(bytes + at, "data", 4) == 0;
    if (claimed > there) {
      reason = std::string(data ? "its data" : "a chunk before its data") + " claims " +
               std::to_string(claimed) + " bytes but only " + std::to_string(there) + " follow";
      return wav;
    }
    if (std::memcmp(bytes + at, "fmt ", 4) == 0)
      mixerFormat = inMixerFormat(bytes + at + 8, claimed);
    if (data) {
      wav.damaged = false;
      // A file whose format comes after its data, or is another one, is left to SDL.
      wav.mixerFormat = mixerFormat;
      if (mixerFormat) {
        wav.samples = bytes + at + 8;
        wav.sampleBytes = claimed & ~size_t(1);
      }
      return wav;
    }
    // Chunks are padded to an even size.
    at = std::min(size, at + 8 + claimed + (claimed & 1));
  }
  reason = "no data chunk";
  return wav;
}

void backend::startAudio() {
  if (audio.mixerOpen) return;
  std::string reason;
  if (!openSdl(reason)) {
    writeLog(("audio: cannot load SDL (" + reason + "), sound off").c_str());
    return;
  }
  const AlsaHush hush;
  if (openMixer()) return;
  writeLog(("audio: no sound device (" + std::string(sdl.SDL_GetError()) + "), sound off").c_str());
  closeMixer();
  // Silent output still loads and checks every sound, so bad files show up all the same.
  // Override: the user's SDL_AUDIODRIVER, if any, is the one that just failed.
  sdl.SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  if (!openMixer()) closeMixer();
  sdl.SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

void backend::audioDeviceSettled() {
  for (auto& entry : audio.sounds) makeChunk(entry.second);
  for (const Sound* sound : audio.queuedPlays) {
    if (audio.mixerOpen && sound->chunk != nullptr) playChunk(*sound);
  }
  audio.queuedPlays.clear();
}

void backend::stopAudio() {
  audio.queuedPlays.clear();
  finishSdl();
  if (audio.mixerOpen) sdl.Mix_HaltChannel(-1);
  for (auto& entry : audio.sounds) freeSound(entry.second);
  audio.sounds.clear();
  closeMixer();
}

int loadSound(const char* name, unsigned flags, const char* path) {
  if (name == nullptr) return -1;
  Sound& sound = audio.sounds[name];
  freeSound(sound);
  sound.flags = flags;
  if (flags & QeSoundStopAll) return 0;
  if (path == nullptr) {
    writeLog(("audio: cannot load sound " + std::string(name) + ": no file").c_str());
    return -1;
  }
  std::vector<unsigned char> bytes;
  std::string reason;
  if (backend::readFile(path, MaxSoundBytes, bytes, reason)) {
    const backend::WavCheck wav = backend::checkWav(bytes.data(), bytes.size(), reason);
    if (wav.mixerFormat && wav.sampleBytes == 0) {
      reason = "no samples in it";
    } else if (wav.mixerFormat) {
      // Moving the bytes keeps them where they are, and so the samples too.
      sound.samples = wav.samples;
      sound.sampleBytes = wav.sampleBytes;
      sound.file = std::move(bytes);
      sound.loaded = true;
      if (backend::sdlSettled()) makeChunk(sound);
    } else if (!wav.damaged) {
      // Converting takes the open mixer's format.
      backend::waitForSdl();
      sound.chunk = backend::decodeSound(bytes.data(), bytes.size(), reason);
      sound.loaded = sound.chunk != nullptr;
    }
  }
  if (!sound.loaded) {
    logLoadFailure(path, reason.c_str());
    return -1;
  }
  return 0;
}

// Only WAVs that checkWav passed: SDL_mixer's other loaders would trust their headers.
Mix_Chunk* backend::decodeSound(const unsigned char* bytes, size_t size, std::string& reason) {
  if (!sdlOpen()) {
    reason = "no SDL to convert it";
    return nullptr;
  }
  SDL_RWops* memory = sdl.SDL_RWFromConstMem(bytes, static_cast<int>(size));
  Mix_Chunk* chunk = memory != nullptr ? sdl.Mix_LoadWAV_RW(memory, 1) : nullptr;
  if (chunk == nullptr) reason = backend::plainReason(sdl.SDL_GetError(), "cannot decode");
  return chunk;
}

int playSound(const char* name) {
  if (name == nullptr) return -1;
  const auto found = audio.sounds.find(name);
  if (found == audio.sounds.end()) return -1;
  const Sound& sound = found->second;
  const bool settled = backend::sdlSettled();
  if (sound.flags & QeSoundStopAll) {
    audio.queuedPlays.clear();
    if (settled && audio.mixerOpen) sdl.Mix_HaltChannel(-1);
    return 0;
  }
  if (!sound.loaded) return -1;
  if (!settled) {
    if (audio.queuedPlays.size() < MaxQueuedPlays) audio.queuedPlays.push_back(&sound);
  } else if (audio.mixerOpen && sound.chunk != nullptr) {
    playChunk(sound);
  }
  return 0;
}

}  // namespace engine::platform
