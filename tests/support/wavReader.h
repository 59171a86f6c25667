// Reads a WAV file the way a strict player would: RIFF, WAVE, a fmt chunk, a data chunk.
// Only 16-bit PCM is decoded; anything else comes back with `error` set.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Turns the bytes of a WAV file into interleaved samples plus the format they were stored in.
// readWholeFile supplies the bytes, and decodeWav walks the chunks, taking the format first
// because the data chunk is judged by it. Failures come back as text in the result, with no
// samples, so callers check that before trusting the rest.
struct WavSound {
  std::string error;  // empty when the file decoded
  int format = 0;     // 1 for PCM
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;
  std::vector<int16_t> samples;  // interleaved

  size_t frames() const {
    return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
  }
  // One channel as numbers, for the measurements.
  std::vector<double> channel(int c) const {
    // A zero step would never end the loop, but decodeWav stores samples only when there is at
    // least one channel.
    const size_t step = static_cast<size_t>(channels);
    std::vector<double> out;
    for (size_t i = static_cast<size_t>(c); i < samples.size(); i += step) {
      out.push_back(samples[i]);
    }
    return out;
  }
};

inline uint32_t wavLittleEndian(const std::string& bytes, size_t at, size_t count) {
  uint32_t value = 0;
  // Goes from the last byte down, so 44 AC 00 00 (hex) gives 0xAC44, 44100. The unsigned cast
  // keeps bytes above 0x7F from sign-extending.
  for (size_t i = count; i > 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i - 1]);
  return value;
}

inline void wavReadFormat(const std::string& bytes, size_t at, WavSound& sound) {
  sound.format = static_cast<int>(wavLittleEndian(bytes, at, 2));
  sound.channels = static_cast<int>(wavLittleEndian(bytes, at + 2, 2));
  sound.sampleRate = static_cast<int>(wavLittleEndian(bytes, at + 4, 4));
  sound.bits = static_cast<int>(wavLittleEndian(bytes, at + 14, 2));
}

inline WavSound decodeWav(const std::string& bytes) {
  WavSound sound;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    sound.error = "not a RIFF WAVE file";
    return sound;
  }
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    std::string id = bytes.substr(at, 4);
    size_t size = wavLittleEndian(bytes, at + 4, 4);
    size_t body = at + 8;
    if (body + size > bytes.size()) {
      sound.error = "chunk '" + id + "' runs past the end of the file";
      return sound;
    }
    // The 16 bytes cover every field wavReadFormat reads; a shorter chunk is skipped as if absent.
    if (id == "fmt " && size >= 16) {
      wavReadFormat(bytes, body, sound);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat)
        sound.error = "data before fmt";
      else if (sound.format != 1 || sound.bits != 16 || sound.channels < 1) {
        sound.error = "not 16-bit PCM";
      }
      if (!sound.error.empty()) return sound;
      // An odd last byte is dropped: size 5 gives two samples.
      for (size_t i = 0; i + 1 < size; i += 2) {
        sound.samples.push_back(static_cast<int16_t>(wavLittleEndian(bytes, body + i, 2)));
      }
      return sound;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  sound.error = "no data chunk";
  return sound;
}

// A file that cannot be opened yields an empty string, which decodeWav rejects as not RIFF.
inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
