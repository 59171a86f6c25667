/*
 * The whole file is built in memory, header first and then samples, and opened for writing only
 * after the last sample has passed its range check, so a bad sample leaves an existing file
 * untouched.
 */
#include "wav.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace soundgen {
namespace {

// WAV is little-endian whatever the machine, so the bytes are laid out by hand.
void put(std::string& out, uint32_t value, int bytes) {
  // Low byte first: 44100 is 0xAC44 and goes out in four bytes as 44 AC 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string header(uint32_t dataBytes) {
  constexpr uint32_t Channels = 1;
  constexpr uint32_t Bits = 16;
  constexpr uint32_t BlockAlign = Channels * Bits / 8;
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes.
  put(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  put(out, 16, 4);  // the size of a plain PCM format block
  put(out, 1, 2);   // PCM
  put(out, Channels, 2);
  put(out, SampleRate, 4);
  put(out, SampleRate * BlockAlign, 4);
  put(out, BlockAlign, 2);
  put(out, Bits, 2);
  out += "data";
  put(out, dataBytes, 4);
  return out;
}

}  // namespace

void writeWav(const std::string& path, const Samples& samples) {
  std::string bytes = header(static_cast<uint32_t>(samples.size() * 2));
  for (double s : samples) {
    // Scaling by 32767 maps both +1 and -1 to whole steps, leaving -32768 unused.
    long value = std::lround(s * 32767.0);
    if (value < -32767 || value > 32767) fail(path + ": a sample is beyond full scale");
    put(bytes, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(value))), 2);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) fail("cannot write " + path);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first in the test so it happens even after a short write, and buffered data may
  // fail only then.
  if (std::fclose(file) != 0 || !written) fail("cannot write " + path);
}

}  // namespace soundgen
