// A PNG writer small enough to read in one sitting: 8-bit RGBA, no filtering, and the image
// data in stored (uncompressed) deflate blocks, so the bytes depend on the pixels alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace png {

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size);

// rgba holds width * height pixels, top row first, four bytes each.
std::vector<uint8_t> encode(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace png
