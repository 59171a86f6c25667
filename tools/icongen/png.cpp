/*
 * Packs RGBA pixels into a complete PNG held in memory. The encoder lays the rows out with a
 * filter byte before each, wraps them in an uncompressed zlib stream, and frames that stream
 * between a header chunk and an empty end chunk. Two checksums guard the result: Adler-32 over the
 * rows inside the stream, CRC-32 over each chunk around it.
 */
#include "png.h"

namespace png {

namespace {

// A stored block gives its length in 16 bits, so this is the most one can hold.
constexpr size_t maxStoredBlock = 65535;

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The CRC covers the type and the data but not the length, hence start is taken after the length
// is written.
void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  putBigEndian(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream: the two header bytes, the data in stored deflate blocks, the Adler-32.
std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KiB window; 0x7801 % 31 == 0
  size_t at = 0;
  // 150000 bytes make blocks of 65535, 65535 and 18930, the last one flagged; empty data still
  // gets one final block of length 0.
  do {
    size_t length = data.size() - at < maxStoredBlock ? data.size() - at : maxStoredBlock;
    bool last = at + length == data.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00: stored
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), data.begin() + at, data.begin() + at + length);
    at += length;
  } while (at < data.size());
  putBigEndian(out, adler32(data.data(), data.size()));
  return out;
}

}  // namespace

// Passing an earlier result as crc continues it over more data, since the inversion on entry
// undoes the one on return.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
  static uint32_t table[256];
  static bool tableMade = false;
  if (!tableMade) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    tableMade = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t size) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

std::vector<uint8_t> encode(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<uint8_t> header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  // Bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  putChunk(out, "IHDR", header);

  // Every row starts with filter type 0: the bytes as they are.
  size_t rowBytes = static_cast<size_t>(width) * 4;
  // rgba must hold at least width * height * 4 bytes; the row copies don't check its size.
  std::vector<uint8_t> rows;
  rows.reserve((rowBytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    const uint8_t* row = rgba.data() + rowBytes * y;
    rows.insert(rows.end(), row, row + rowBytes);
  }
  putChunk(out, "IDAT", zlibStored(rows));
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace png
