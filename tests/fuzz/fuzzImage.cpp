// Image files as a damaged disk or a hostile download could leave them, through the same
// decode step and size guard the engine loads its textures with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/backend.h"
#include "fuzzChecks.h"

namespace {

using fuzzchecks::plainText;
using fuzzchecks::require;

// Smaller than the engine's cap of 8192, through the same guard: what an image this size
// needs is a few MB, so an allocation past the fuzz test's limit is a header believed.
constexpr int MaxSide = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reason;
  engine::platform::backend::DecodedImage image =
      engine::platform::backend::decodeImage(data, size, MaxSide, reason);
  if (!image.rgba) {
    require(plainText(reason));
    return 0;
  }
  require(image.width >= 1 && image.width <= MaxSide);
  require(image.height >= 1 && image.height <= MaxSide);
  // Every pixel handed out is there: the sanitizer sees a read past the end.
  const size_t last = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4 - 1;
  volatile unsigned char corner = image.rgba.get()[last];
  (void)corner;
  return 0;
}
