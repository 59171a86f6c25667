// Screenshots: the frame just drawn is copied from the back buffer before it is presented,
// and the last copy written as a PNG, encoded by stb_image_write, when the run ends.
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/backend.h"

namespace engine::platform {
namespace {

// The last frame kept: RGB rows as GL hands them, bottom-up.
struct Capture {
  std::vector<unsigned char> pixels;
  int width = 0;
  int height = 0;
};

Capture capture;

void logScreenshotFailure(const char* path, const char* reason) {
  writeLog(("screenshot: cannot write " + std::string(path) + ": " + reason).c_str());
}

}  // namespace

bool captureFrame() {
  int width = 0;
  int height = 0;
  if (!windowSize(&width, &height) || width <= 0 || height <= 0) return false;
  // Kept every frame while a screenshot is wanted, so it stays a plain read into one buffer.
  capture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  capture.width = width;
  capture.height = height;
  backend::readDrawnPixels(width, height, capture.pixels.data());
  return true;
}

bool writeScreenshot(const char* path) {
  if (path == nullptr) return false;
  if (capture.pixels.empty()) {
    logScreenshotFailure(path, "no frame was drawn");
    return false;
  }
  // Encoded in memory first, so that writing it is one step whose every error is seen.
  std::vector<unsigned char> png;
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  // GL's rows run bottom-up, PNG's top-down.
  stbi_flip_vertically_on_write(1);
  if (stbi_write_png_to_func(append, &png, capture.width, capture.height, 3, capture.pixels.data(),
                             capture.width * 3) == 0) {
    logScreenshotFailure(path, "PNG encoding failed");
    return false;
  }
  std::string reason;
  if (!backend::writeFileWhole(path, png, reason)) {
    logScreenshotFailure(path, reason.c_str());
    return false;
  }
  return true;
}

}  // namespace engine::platform
