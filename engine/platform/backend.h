// How the backend's own files reach each other: what every platform shares (sound through
// SDL2_mixer, pads through SDL2, images and screenshots through stb, files read and written
// whole, the events the parts report) and what each platform gives them. Each platform's
// platform.cpp starts and stops the parts in order and gathers their events; the parts report
// what happens through report().
// Nothing outside engine/platform/ includes this but the platform tests and the fuzz targets,
// which drive the pads and feed the decoders without a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"

struct Mix_Chunk;

namespace engine::platform::backend {

// Queues an event for the next pollEvents (backend.cpp), which hands the queue over with
// deliverReported; forgetReported empties it, as a platform's stop does.
void report(const Event& event);
void deliverReported(std::vector<Event>& events);
void forgetReported();

// Starts the pads, with `startThePads` (each platform's way: the browser prepares the page's
// pads for SDL first), and then the sound, in the one order every platform keeps; and stops
// them.
void startSoundAndPads(void (*startThePads)());
void stopSoundAndPads();

// The window and its GL context, each platform's own: true while they exist.
bool windowAlive();

// Reads the frame just drawn, before it is presented, into width * height RGB pixels, rows
// bottom-up as GL hands them.
void readDrawnPixels(int width, int height, unsigned char* rgb);

// Runs while the sound device opens. Where the system's sound library prints complaints of its
// own on top of SDL's one-line error, the platform hushes them for that time.
class SoundSystemHush {
 public:
  SoundSystemHush();
  ~SoundSystemHush();
  SoundSystemHush(const SoundSystemHush&) = delete;
  SoundSystemHush& operator=(const SoundSystemHush&) = delete;
};

// Opens the sound device, falling back to a silent one so that sounds still load.
void startAudio();
// Frees every sound and closes the device.
void stopAudio();
// Sounds that come after the start, which only the browser has: its page starts the program on
// the effects and writes the music into the file system once it is drawn. After
// awaitLateSounds, a sound whose file is missing loads as one on its way; lateSoundsCame loads
// those, and starts from its beginning a looping one played meanwhile and still meant to be
// playing (audio.cpp says which). The desktops load every sound at the start and call neither.
void awaitLateSounds();
void lateSoundsCame();

// Starts SDL's game-controller support: pads plugged in now or later report their controls.
void startPads();
// Closes every pad, letting go of its controls.
void stopPads();
// Handles SDL's pending events: pads plugged in or out, their sticks and buttons, and SDL's
// quit request (Ctrl-C, a termination signal), which it turns into a Quit event.
void pumpPads();

// Forgets every texture; deletes them from GL only while the context still exists.
void releaseImages(bool contextAlive);

// The folder part of a path: "." for a bare name, "/" for one in the root.
std::string folderOf(const std::string& path);

// Integers of file headers, read byte by byte whatever the machine's own order.
inline uint32_t littleEndian16(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8;
}
inline uint32_t littleEndian32(const unsigned char* at) {
  return littleEndian16(at) | littleEndian16(at + 2) << 16;
}
inline uint32_t bigEndian32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// Reads a whole file; refuses one larger than maxBytes before allocating for it. On failure
// `reason` says why, for the log.
bool readFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
              std::string& reason);

// Writes bytes as the whole content of a file, never leaving a part of them under its name:
// a regular file (or none yet) is written beside it under another name and renamed over it
// once everything is on the disk; a device or a pipe named on purpose is written to as it is.
// On failure `reason` says why, for the log.
bool writeFileWhole(const char* path, const std::vector<unsigned char>& bytes, std::string& reason);

// A decoder's reason for the log, as one line of plain text: stb copies bytes of the file into
// some of its messages. Empty reasons become `fallback`.
std::string plainReason(const char* reason, const char* fallback);

// Checks a WAV file's bytes, every chunk up to its samples against the bytes there are.
// Returns false, with `reason` set, for a file that is refused.
bool checkWav(const unsigned char* bytes, size_t size, std::string& reason);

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
