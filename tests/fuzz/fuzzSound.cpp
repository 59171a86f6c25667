// Sound files as a damaged disk or a hostile download could leave them, through the engine's
// WAV checks and SDL_mixer's decoder, on a mixer opened as the game opens it but on SDL's
// silent driver.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/backend.h"
#include "fuzzChecks.h"

namespace {

using fuzzchecks::plainText;
using fuzzchecks::require;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::platform::backend::startAudio();
  // Without an open mixer every input would be refused before it is decoded.
  require(Mix_QuerySpec(nullptr, nullptr, nullptr) != 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reason;
  const bool passed = engine::platform::backend::checkWav(data, size, reason);
  require(passed ? reason.empty() : !reason.empty() && plainText(reason));
  if (!passed) return 0;
  Mix_Chunk* chunk = engine::platform::backend::decodeSound(data, size, reason);
  if (chunk == nullptr) {
    require(plainText(reason));
    return 0;
  }
  // What the mixer would play is all there.
  if (chunk->alen > 0) {
    volatile Uint8 last = chunk->abuf[chunk->alen - 1];
    (void)last;
  }
  Mix_FreeChunk(chunk);
  return 0;
}
