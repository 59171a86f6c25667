// Images by name: decoded by stb_image, kept as RGBA GL textures.
#include <GL/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/platform.h"
#include "engine/platform/backend.h"

namespace engine::platform {
namespace {

// No image of ours comes near this; anything bigger is a broken or hostile file.
constexpr int MaxImageSide = 8192;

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
  int width = 0;
  int height = 0;
  int channels = 0;
  // The size first, from the header alone: a damaged or hostile header must not make us
  // decode gigabytes.
  if (!stbi_info(path, &width, &height, &channels)) {
    const char* reason = stbi_failure_reason();
    logLoadFailure(path, reason != nullptr ? reason : "not an image");
    return -1;
  }
  const int maxSide = maxTextureSide();
  if (width > maxSide || height > maxSide) {
    logLoadFailure(path, std::to_string(width) + "x" + std::to_string(height) + " is larger than " +
                             std::to_string(maxSide) + " a side");
    return -1;
  }
  unsigned char* pixels = stbi_load(path, &width, &height, &channels, 4);
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    logLoadFailure(path, reason != nullptr ? reason : "cannot decode");
    return -1;
  }
  textures[name] = upload(pixels, width, height);
  stbi_image_free(pixels);
  return 0;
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
