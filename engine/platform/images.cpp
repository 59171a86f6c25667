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
// Several levels are a mipmap chain, the largest first, each half the one before. A letter is
// filtered linearly within one level, the one nearest the size it is drawn at
// (GL_LINEAR_MIPMAP_NEAREST): drawn at exactly a drawing's size it is that drawing filtered as
// a lone texture would be, and drawn between two sizes it comes from one sharp drawing rather
// than a blend of two. GL_LINEAR_MIPMAP_LINEAR would blend the 1x and 2x drawings into the
// bar's text, drawn at 1.06 times the image (3704 pixels of the play screen change), and leave
// the title's edges a fifth greyer. Beyond the last level, the image itself, GL keeps to that
// level, so no smaller one is needed.
//
// The bias moves the choice between two drawings a little towards the larger: the font's
// wide letters drawn at 2.81 times its image (the title) are within a hundredth of a level of
// halfway between the 2x and 4x drawings, where the texture unit's rounding would decide, and
// its narrow ones in the bar at twice the picture's size as near to halfway between the 1x
// and 2x; at -0.15 every letter of the game at 1x and 2x is more than 0.08 of a level from
// halfway, so texture units whose logarithms are only near (llvmpipe's, a browser's GPU)
// still choose alike.
constexpr GLfloat MipmapLodBias = -0.15f;

struct Level {
  int width, height;
  const unsigned char* rgba;
};
GLuint upload(const std::vector<Level>& levels) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const bool mipmapped = levels.size() > 1;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmapped) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size() - 1));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, MipmapLodBias);
  }
  // RGBA rows are whole words, so the default unpack alignment of 4 fits.
  for (size_t level = 0; level < levels.size(); ++level) {
    const Level& image = levels[level];
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, image.width, image.height, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, image.rgba);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return texture;
}

// Reads and decodes one image file; a null picture, with the reason, when it will not do.
backend::DecodedImage readImage(const std::string& path, std::string& reason) {
  std::vector<unsigned char> bytes;
  if (!backend::readFile(path.c_str(), MaxImageBytes, bytes, reason)) return {};
  return backend::decodeImage(bytes.data(), bytes.size(), maxTextureSide(), reason);
}

GLuint clearTextureForMissingNames() {
  if (clearTexture == 0) {
    const unsigned char clear[4] = {0, 0, 0, 0};
    clearTexture = upload({{1, 1, clear}});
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

int loadImage(const char* name, const std::vector<std::string>& levels) {
  if (name == nullptr || levels.empty()) {
    writeLog("image: cannot load an image without a name and a file");
    return -1;
  }
  if (!backend::windowAlive()) {
    logLoadFailure(levels.back().c_str(), "no window");
    return -1;
  }
  // A failed reload leaves the name unbound rather than showing the old picture.
  forget(name);
  // From the image itself up: each larger drawing must be twice the one below it.
  std::vector<backend::DecodedImage> decoded;
  for (size_t k = levels.size(); k-- > 0;) {
    const std::string& path = levels[k];
    std::string reason;
    backend::DecodedImage image = readImage(path, reason);
    if (image.rgba && !decoded.empty()) {
      const backend::DecodedImage& below = decoded.back();
      if (image.width != 2 * below.width || image.height != 2 * below.height) {
        reason = std::to_string(image.width) + "x" + std::to_string(image.height) +
                 " is not twice " + std::to_string(below.width) + "x" +
                 std::to_string(below.height);
        image = {};
      }
    }
    if (!image.rgba) {
      logLoadFailure(path.c_str(), reason);
      if (decoded.empty()) return -1;
      break;
    }
    decoded.push_back(std::move(image));
  }
  std::vector<Level> chain;
  for (auto image = decoded.rbegin(); image != decoded.rend(); ++image) {
    chain.push_back({image->width, image->height, image->rgba.get()});
  }
  textures[name] = upload(chain);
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
