// Images by name: TGA and PNG files decoded by stb_image, kept as RGBA GL textures.
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gl.h"
#include "engine/platform.h"
#include "engine/platform/backend.h"

namespace engine::platform {
namespace {

using backend::bigEndian32;
using backend::littleEndian16;

// No image of ours comes near this; anything bigger is a broken or hostile file.
constexpr int MaxImageSide = 8192;
// The largest file such an image needs: uncompressed RGBA, with room for a header and palette.
constexpr size_t MaxImageBytes = size_t{4} * MaxImageSide * MaxImageSide + (size_t{1} << 20);

std::unordered_map<std::string, GLuint> textures;
// Bound for a name that has no image: one clear texel, so whatever is drawn with it shows
// nothing rather than untextured blocks (text from a missing font stays invisible).
GLuint clearTexture = 0;

void logLoadFailure(const char* path, const std::string& reason) {
  writeLog(("image: cannot load " + std::string(path) + ": " + reason).c_str());
}

void forget(const std::string& name) {
  const auto found = textures.find(name);
  if (found == textures.end()) return;
  glDeleteTextures(1, &found->second);
  textures.erase(found);
}

int maxTextureSide() {
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  return side > 0 ? std::min(side, MaxImageSide) : MaxImageSide;
}

bool isPng(const unsigned char* bytes, size_t size) {
  static const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return size >= 8 && std::memcmp(bytes, Signature, 8) == 0;
}

bool runLengthTga(const unsigned char* bytes) { return bytes[2] >= 9 && bytes[2] <= 11; }

// A colour-map type of 0 or 1 and an image type stb decodes. No other format stb reads can
// start like this, so stb takes these bytes for a TGA and nothing else.
bool isTga(const unsigned char* bytes, size_t size) {
  return size >= 18 && bytes[1] <= 1 && ((bytes[2] >= 1 && bytes[2] <= 3) || runLengthTga(bytes));
}

// stb reserves a PNG chunk at the length its header claims before it reads the chunk, so a
// damaged length would cost gigabytes. Every chunk up to the end chunk must be there in full.
std::string pngDamage(const unsigned char* bytes, size_t size) {
  for (size_t at = 8; size - at >= 12;) {
    const size_t claimed = bigEndian32(bytes + at);
    const size_t there = size - (at + 12);
    if (claimed > there) {
      return "truncated: a chunk claims " + std::to_string(claimed) + " bytes but only " +
             std::to_string(there) + " follow";
    }
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return {};
    at += 12 + claimed;
  }
  return "truncated: no end chunk";
}

// stb reads a TGA's pixels past the end of a short file as nothing, leaving its rows
// uninitialised or black, so a truncated file would pass for a picture. Empty when the
// pixels are all there.
std::string tgaDamage(const unsigned char* bytes, size_t size) {
  const size_t paletteBytes = bytes[1] == 1 ? littleEndian16(bytes + 5) * ((bytes[7] + 7u) / 8) : 0;
  const size_t pixelBytes = (bytes[16] + 7u) / 8;
  const size_t pixels =
      static_cast<size_t>(littleEndian16(bytes + 12)) * littleEndian16(bytes + 14);
  size_t at = 18 + bytes[0] + paletteBytes;
  if (!runLengthTga(bytes)) {
    const size_t needed = at + pixels * pixelBytes;
    if (needed <= size) return {};
    return "truncated: its pixels need " + std::to_string(needed) + " bytes, the file has " +
           std::to_string(size);
  }
  // Packets of a run (one value repeated) or of raw values, each up to 128 pixels.
  for (size_t done = 0; done < pixels;) {
    if (at >= size) return "truncated: its pixels run past the end of the file";
    const unsigned packet = bytes[at++];
    const size_t count = (packet & 0x7f) + 1;
    at += ((packet & 0x80) ? 1 : count) * pixelBytes;
    done += count;
  }
  return at <= size ? std::string() : "truncated: its pixels run past the end of the file";
}

// stb hands rows top first, so texture t = 0 is the image's top row.
GLuint upload(const unsigned char* pixels, int width, int height) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // RGBA rows are whole words, so the default unpack alignment of 4 fits.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return texture;
}

GLuint clearTextureForMissingNames() {
  if (clearTexture == 0) {
    const unsigned char clear[4] = {0, 0, 0, 0};
    clearTexture = upload(clear, 1, 1);
  }
  return clearTexture;
}

}  // namespace

void backend::releaseImages(bool contextAlive) {
  if (contextAlive) {
    for (const auto& entry : textures) glDeleteTextures(1, &entry.second);
    if (clearTexture != 0) glDeleteTextures(1, &clearTexture);
  }
  textures.clear();
  clearTexture = 0;
}

int loadImage(const char* name, const char* path) {
  if (name == nullptr || path == nullptr) {
    writeLog("image: cannot load an image without a name and a file");
    return -1;
  }
  if (!backend::windowAlive()) {
    logLoadFailure(path, "no window");
    return -1;
  }
  // A failed reload leaves the name unbound rather than showing the old picture.
  forget(name);
  std::vector<unsigned char> bytes;
  std::string reason;
  backend::DecodedImage image;
  if (backend::readFile(path, MaxImageBytes, bytes, reason)) {
    image = backend::decodeImage(bytes.data(), bytes.size(), maxTextureSide(), reason);
  }
  if (!image.rgba) {
    logLoadFailure(path, reason);
    return -1;
  }
  textures[name] = upload(image.rgba.get(), image.width, image.height);
  return 0;
}

void backend::FreeDecodedPixels::operator()(unsigned char* pixels) const {
  stbi_image_free(pixels);
}

backend::DecodedImage backend::decodeImage(const unsigned char* bytes, size_t size, int maxSide,
                                           std::string& reason) {
  DecodedImage image;
  // stb takes the length as an int; nothing we accept comes near that.
  if (size == 0 || size > MaxImageBytes) {
    reason = size == 0 ? "empty file" : "larger than any image we accept";
    return image;
  }
  // Only the formats we ship: stb's other decoders overrun their buffers on a few damaged
  // bytes (a 16-bit PNM, for one).
  const bool png = isPng(bytes, size);
  if (!png && !isTga(bytes, size)) {
    reason = "neither a PNG nor a TGA image";
    return image;
  }
  const int length = static_cast<int>(size);
  int channels = 0;
  // The size first, from the header alone: a damaged or hostile header must not make us
  // decode gigabytes.
  if (!stbi_info_from_memory(bytes, length, &image.width, &image.height, &channels)) {
    reason = plainReason(stbi_failure_reason(), "not an image");
    return image;
  }
  if (image.width > maxSide || image.height > maxSide) {
    reason = std::to_string(image.width) + "x" + std::to_string(image.height) + " is larger than " +
             std::to_string(maxSide) + " a side";
    return image;
  }
  reason = png ? pngDamage(bytes, size) : tgaDamage(bytes, size);
  if (!reason.empty()) return image;
  image.rgba.reset(stbi_load_from_memory(bytes, length, &image.width, &image.height, &channels, 4));
  if (!image.rgba) {
    reason = plainReason(stbi_failure_reason(), "cannot decode");
  }
  return image;
}

int bindTexture(const char* name) {
  if (!backend::windowAlive()) return -1;
  const auto found = name != nullptr ? textures.find(name) : textures.end();
  if (found == textures.end()) {
    glBindTexture(GL_TEXTURE_2D, clearTextureForMissingNames());
    return -1;
  }
  glBindTexture(GL_TEXTURE_2D, found->second);
  return 0;
}

}  // namespace engine::platform
