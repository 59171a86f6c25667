// How the backend's own files reach each other: window.cpp owns the window and starts and
// stops sound, images and pads with it. Nothing outside engine/platform/ includes this but the
// fuzz targets, which feed the decoders below without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine::platform::backend {

// True while the window, and so its GL context, exists.
bool windowAlive();

// Says that SDL's start-up will come (the window starts it after its first frame): from now
// until it is over, sound plays are queued as below.
void expectSdlStart();
// Starts the expected start-up, if it has not started yet (see startSdlInBackground).
void startExpectedSdl();
// Starts audio and pads (below) on a thread of their own, so the window need not wait for
// them. Until they are done nothing but that thread calls SDL.
void startSdlInBackground();
// True once SDL's start-up is over (or was never expected); the first call
// that finds it over brings the audio up to date: chunks for the loaded sounds, the plays
// asked for meanwhile. Never waits.
bool sdlSettled();
// Waits for SDL's start-up to be over (starting it if it is expected but not started), then
// does as sdlSettled().
void waitForSdl();
// For shutting down: waits for a start-up that is under way, and expects none after.
void finishSdl();

// Opens the sound device, falling back to a silent one so that sounds still load.
void startAudio();
// Called on the main thread once the device is open (or known not to be): see sdlSettled().
void audioDeviceSettled();
// Frees every sound and closes the device.
void stopAudio();

// Forgets every texture; deletes them from GL only while the context still exists.
void releaseImages(bool contextAlive);

// Starts SDL's game-controller support: pads plugged in now or later hold the game's buttons.
void startPads();
// Closes every pad, letting go of its buttons.
void stopPads();
// Handles SDL's pending events: pads plugged in or out, their sticks and buttons. Returns
// false once SDL has passed on a request to end the process (Ctrl-C, a termination signal).
bool pumpSdlEvents();

// Integers of file headers, read byte by byte whatever the machine's own order.
inline uint32_t littleEndian16(const unsigned char* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}
inline uint32_t littleEndian32(const unsigned char* at) {
  return littleEndian16(at) | littleEndian16(at + 2) << 16;
}
inline uint32_t bigEndian32(const unsigned char* at) {
  return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

// Reads a whole file; refuses one larger than maxBytes before allocating for it. On failure
// `reason` says why, for the log.
bool readFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
              std::string& reason);

// A decoder's reason for the log, as one line of plain text: stb copies bytes of the file into
// some of its messages. Empty reasons become `fallback`.
std::string plainReason(const char* reason, const char* fallback);

// What a WAV file's bytes hold, once every chunk up to its samples is checked against the
// bytes there are.
struct WavCheck {
  bool damaged = true;  // refused: `reason` says why
  // 16-bit mono 44.1 kHz PCM, the mixer's own format: played as they stand, no device needed
  // to load them. Otherwise SDL_mixer converts them, on the open device.
  bool mixerFormat = false;
  const unsigned char* samples = nullptr;  // within the bytes, when in the mixer's format
  size_t sampleBytes = 0;                  // whole samples only
};
WavCheck checkWav(const unsigned char* bytes, size_t size, std::string& reason);

// Decodes a WAV file's bytes into a chunk of the open mixer's format, converting as needed.
// Only for bytes that checkWav has passed. Null, with `reason` set, when the bytes are refused.
Mix_Chunk* decodeSound(const unsigned char* bytes, size_t size, std::string& reason);

struct FreeDecodedPixels {
  void operator()(unsigned char* pixels) const;
};

// An image decoded to RGBA, rows top first; no pixels when it was refused.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, FreeDecodedPixels> rgba;
};
// Decodes an image file's bytes, refusing one wider or taller than maxSide from its header
// alone, before any pixel is decoded. On failure `reason` says why.
DecodedImage decodeImage(const unsigned char* bytes, size_t size, int maxSide, std::string& reason);

}  // namespace engine::platform::backend
