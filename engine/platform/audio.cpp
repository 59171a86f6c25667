// Sounds by name, played through SDL2_mixer. Each of the eight voices is a mixer channel of
// its own; sounds without a voice share the channels above them. The device opens once, at
// start-up; without one the mixer runs on SDL's silent driver, so sounds still load.
//
// A sound may come late: the browser's page starts the program on the effects and writes the
// music once it has drawn it (awaitLateSounds, lateSoundsCame). Until then a sound whose file
// is missing is one on its way. Played meanwhile, it takes its voice as it would, and a looping
// one starts from its beginning once it has come, unless something cut it off before (another
// sound on its voice, a stop-all); a sound played once is not played late, its moment gone.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/backend.h"
#include "engine/qe.h"

namespace engine::platform {
namespace {

using backend::littleEndian32;

constexpr int VoiceChannels = static_cast<int>(QeSoundVoiceCount);  // channels 0 to 7
constexpr int SharedChannels = 8;
constexpr int SharedGroup = 1;
// The music, our longest sound, is a few MB; a file past this is not one of ours, and
// decoded at the device's rate it would take several times as much memory.
constexpr size_t MaxSoundBytes = size_t{64} << 20;
// The mixer's format, fixed whatever the device's: SDL converts the mix for the device. Every
// sound of the game is mono, and mixing in mono keeps the loaded sounds half the size.
constexpr int MixerRate = 44100;
constexpr Uint16 MixerFormat = AUDIO_S16SYS;
constexpr int MixerChannels = 1;
constexpr int MixerBufferSamples = 1024;

// Every channel's level, out of MIX_MAX_VOLUME. At 88 (-3.3 dB) the busiest game's mix, all
// voices together, reads about -18.5 LUFS with a decibel or more of true peak left under
// -1 dBTP (tests/e2e/soundTest.cpp measures both); much louder and its loudest moments clip.
// One level for all: the files set the balance, the music heard 8 LU under the effects.
constexpr int SoundVolume = 88;

struct Sound {
  Mix_Chunk* chunk = nullptr;  // null for a stop-all entry, a failed load or one on its way
  unsigned flags = 0;
  std::string coming;   // the file of a sound on its way, until it comes; else empty
  bool wanted = false;  // on its way, played meanwhile, and still meant to be playing
};

struct AudioState {
  bool subsystemUp = false;
  bool mixerOpen = false;
  bool muted = false;
  bool paused = false;
  bool awaitingLate = false;  // a sound's missing file may yet come
  std::unordered_map<std::string, Sound> sounds;
};

AudioState audio;

bool openMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  audio.subsystemUp = true;
  // No changes allowed: the mixer keeps its format and SDL converts for the device.
  if (Mix_OpenAudioDevice(MixerRate, MixerFormat, MixerChannels, MixerBufferSamples, nullptr, 0) !=
      0) {
    return false;
  }
  audio.mixerOpen = true;
  Mix_AllocateChannels(VoiceChannels + SharedChannels);
  // Keeps playing with channel -1 off the voices.
  Mix_ReserveChannels(VoiceChannels);
  Mix_GroupChannels(VoiceChannels, VoiceChannels + SharedChannels - 1, SharedGroup);
  return true;
}

void closeMixer() {
  if (audio.mixerOpen) Mix_CloseAudio();
  if (audio.subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio.mixerOpen = false;
  audio.subsystemUp = false;
}

// The voice a sound's flags pick, lowest bit first, or -1 for none.
int voiceOf(unsigned flags) {
  for (unsigned voice = 0; voice < QeSoundVoiceCount; ++voice) {
    if (flags & qeSoundVoice(voice)) return static_cast<int>(voice);
  }
  return -1;
}

void freeSound(Sound& sound) {
  // Mix_FreeChunk halts any channel still playing it.
  if (sound.chunk != nullptr) Mix_FreeChunk(sound.chunk);
  sound = Sound{};
}

void logLoadFailure(const char* path, const std::string& reason) {
  writeLog(("audio: cannot load " + std::string(path) + ": " + reason).c_str());
}

// A sound played on `voice` cuts off what plays there, and any sound on its way that was to
// play there but `taker`.
void takeVoice(int voice, const Sound* taker) {
  if (audio.mixerOpen) Mix_HaltChannel(voice);
  for (auto& entry : audio.sounds) {
    Sound& other = entry.second;
    if (&other != taker && !other.coming.empty() && voiceOf(other.flags) == voice) {
      other.wanted = false;
    }
  }
}

// Returns the channel it plays on, or -1.
int playChunk(const Sound& sound) {
  const int loops = (sound.flags & QeSoundLoop) ? -1 : 0;
  const int voice = voiceOf(sound.flags);
  if (voice >= 0) {
    // Restart rather than pile up.
    takeVoice(voice, &sound);
    return Mix_PlayChannelTimed(voice, sound.chunk, loops, -1);
  }
  const int channel = Mix_PlayChannelTimed(-1, sound.chunk, loops, -1);
  if (channel >= 0) return channel;
  // Every shared channel busy: the newest sound wins over the oldest.
  const int oldest = Mix_GroupOldest(SharedGroup);
  if (oldest < 0) return -1;
  Mix_HaltChannel(oldest);
  return Mix_PlayChannelTimed(oldest, sound.chunk, loops, -1);
}

// Reads, checks and decodes the sound's file at its level; one log line if it cannot.
bool loadChunk(Sound& sound, const char* path) {
  std::vector<unsigned char> bytes;
  std::string reason;
  if (backend::readFile(path, MaxSoundBytes, bytes, reason) &&
      backend::checkWav(bytes.data(), bytes.size(), reason)) {
    sound.chunk = backend::decodeSound(bytes.data(), bytes.size(), reason);
  }
  if (sound.chunk == nullptr) {
    logLoadFailure(path, reason);
    return false;
  }
  Mix_VolumeChunk(sound.chunk, SoundVolume);
  return true;
}

}  // namespace

// SDL allocates a WAV's data chunk at the size its header claims and plays a short one as far
// as it goes, so a damaged size would cost gigabytes or pass for a sound. Every chunk up to
// the data must be there in full.
bool backend::checkWav(const unsigned char* bytes, size_t size, std::string& reason) {
  reason.clear();
  if (size == 0) {
    reason = "empty file";
  } else if (size > MaxSoundBytes) {
    reason = "larger than any sound of ours";
  } else if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
             std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    reason = "not a WAV file";
  }
  if (!reason.empty()) return false;
  for (size_t at = 12; size - at >= 8;) {
    const size_t claimed = littleEndian32(bytes + at + 4);
    const size_t there = size - (at + 8);
    const bool data = std::memcmp(bytes + at, "data", 4) == 0;
    if (claimed > there) {
      reason = std::string(data ? "its data" : "a chunk before its data") + " claims " +
               std::to_string(claimed) + " bytes but only " + std::to_string(there) + " follow";
      return false;
    }
    if (data) return true;
    // Chunks are padded to an even size.
    at = std::min(size, at + 8 + claimed + (claimed & 1));
  }
  reason = "no data chunk";
  return false;
}

// Only WAVs that checkWav passed: SDL_mixer's other loaders would trust their headers.
Mix_Chunk* backend::decodeSound(const unsigned char* bytes, size_t size, std::string& reason) {
  SDL_RWops* memory = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  Mix_Chunk* chunk = memory != nullptr ? Mix_LoadWAV_RW(memory, 1) : nullptr;
  if (chunk == nullptr) {
    reason = backend::plainReason(SDL_GetError(), "cannot decode");
  } else if (chunk->alen == 0) {
    // Would load and never be heard: as good as missing, and worth a line.
    Mix_FreeChunk(chunk);
    chunk = nullptr;
    reason = "no samples in it";
  }
  return chunk;
}

void backend::startAudio() {
  if (audio.mixerOpen) return;
  const backend::SoundSystemHush hush;
  if (openMixer()) return;
  writeLog(("audio: no sound device (" + std::string(SDL_GetError()) + "), sound off").c_str());
  closeMixer();
  // Silent output still loads and checks every sound, so bad files show up all the same.
  // Override: the user's SDL_AUDIODRIVER, if any, is the one that just failed. Set while no
  // audio thread runs, and left set: it would be read again only by another open.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  if (!openMixer()) closeMixer();
}

void backend::stopAudio() {
  if (audio.mixerOpen) Mix_HaltChannel(-1);
  for (auto& entry : audio.sounds) freeSound(entry.second);
  audio.sounds.clear();
  audio.paused = false;
  audio.awaitingLate = false;
  closeMixer();
}

void backend::awaitLateSounds() { audio.awaitingLate = true; }

void backend::lateSoundsCame() {
  audio.awaitingLate = false;
  for (auto& entry : audio.sounds) {
    Sound& sound = entry.second;
    if (sound.coming.empty()) continue;
    const std::string path = std::move(sound.coming);
    sound.coming.clear();
    const bool wanted = sound.wanted;
    sound.wanted = false;
    if (!loadChunk(sound, path.c_str()) || !wanted || !audio.mixerOpen) continue;
    // From its beginning, held with the rest while the game is paused.
    const int channel = playChunk(sound);
    if (audio.paused && channel >= 0) Mix_Pause(channel);
  }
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
  if (audio.awaitingLate && !fileExists(path)) {
    sound.coming = path;
    return 0;
  }
  return loadChunk(sound, path) ? 0 : -1;
}

void muteSound(bool muted) {
  audio.muted = muted;
  // The channels' volumes, over the sounds' own: what plays goes on, unheard.
  if (audio.mixerOpen) Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
}

void pauseSound(bool paused) {
  audio.paused = paused;
  if (!audio.mixerOpen) return;
  if (paused) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
  }
}

int playSound(const char* name) {
  if (name == nullptr) return -1;
  const auto found = audio.sounds.find(name);
  if (found == audio.sounds.end()) return -1;
  Sound& sound = found->second;
  if (sound.flags & QeSoundStopAll) {
    if (audio.mixerOpen) Mix_HaltChannel(-1);
    for (auto& entry : audio.sounds) entry.second.wanted = false;
    return 0;
  }
  if (!sound.coming.empty()) {
    const int voice = voiceOf(sound.flags);
    if (voice >= 0) takeVoice(voice, &sound);
    if (sound.flags & QeSoundLoop) sound.wanted = true;
    return 0;
  }
  if (sound.chunk == nullptr) return -1;
  if (audio.mixerOpen) playChunk(sound);
  return 0;
}

}  // namespace engine::platform
