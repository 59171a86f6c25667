// Packs PNG drawings of an icon into one Windows icon file (.ico), as the Windows build's
// resources take the icon generator's drawings: a directory of the pictures, then each PNG
// whole, which Windows reads as it is from Vista on.
//
// Usage: icopack OUT.ico IN.png...   (square PNGs of 1 to 256 pixels a side, each size once)
//
// Each picture's size and depth come from its PNG header (IHDR); anything else in the file is
// left to Windows' decoder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t HeaderEnd = 8 + 8 + 13;  // signature, IHDR's length and type, IHDR's data
constexpr uint32_t LargestSide = 256;     // an icon directory's entry holds 1 to 256
constexpr size_t DirectorySize = 6;
constexpr size_t EntrySize = 16;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "icopack: %s\n", message.c_str());
  std::exit(1);
}

uint32_t bigEndian32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

struct Picture {
  std::string path;
  std::vector<unsigned char> png;
  uint32_t side = 0;
  uint32_t bitsPerPixel = 0;
};

Picture readPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path);
  Picture picture;
  picture.path = path;
  picture.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::vector<unsigned char>& png = picture.png;
  if (png.size() < HeaderEnd || std::memcmp(png.data(), PngSignature, 8) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0 || bigEndian32(png.data() + 8) != 13) {
    fail(path + " is not a PNG");
  }
  const uint32_t width = bigEndian32(png.data() + 16);
  const uint32_t height = bigEndian32(png.data() + 20);
  if (width != height || width < 1 || width > LargestSide) {
    fail(path + " is " + std::to_string(width) + " x " + std::to_string(height) +
         ": an icon's picture is square, 1 to 256 pixels a side");
  }
  // Bits per sample times samples per pixel, by the PNG's colour type: Windows lists it.
  const unsigned depth = png[24];
  const unsigned samples[] = {1, 0, 3, 1, 2, 0, 4};
  const unsigned colourType = png[25];
  if (colourType >= sizeof samples / sizeof samples[0] || samples[colourType] == 0) {
    fail(path + " has an unknown colour type");
  }
  picture.side = width;
  picture.bitsPerPixel = depth * samples[colourType];
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) fail("usage: icopack OUT.ico IN.png...");
  std::vector<Picture> pictures;
  std::set<uint32_t> sides;
  for (int i = 2; i < argc; ++i) {
    pictures.push_back(readPicture(argv[i]));
    if (!sides.insert(pictures.back().side).second) {
      fail(std::string(argv[i]) + ": another picture has that size already");
    }
  }
  if (pictures.size() > 0xffff) fail("more pictures than an icon holds");
  // ICONDIR: reserved, type 1 (icon), the count; then an ICONDIRENTRY for each picture.
  std::string out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<uint32_t>(pictures.size()));
  size_t offset = DirectorySize + EntrySize * pictures.size();
  for (const Picture& picture : pictures) {
    const uint32_t side = picture.side == LargestSide ? 0 : picture.side;  // 0 stands for 256
    out += static_cast<char>(side);
    out += static_cast<char>(side);
    out += '\0';    // no palette
    out += '\0';    // reserved
    put16(out, 1);  // colour planes
    put16(out, picture.bitsPerPixel);
    put32(out, static_cast<uint32_t>(picture.png.size()));
    put32(out, static_cast<uint32_t>(offset));
    offset += picture.png.size();
  }
  for (const Picture& picture : pictures) out.append(picture.png.begin(), picture.png.end());
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  if (!file.write(out.data(), static_cast<std::streamsize>(out.size())) || !file.flush()) {
    fail(std::string("cannot write ") + argv[1]);
  }
  return 0;
}
