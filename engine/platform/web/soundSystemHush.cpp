// The browser's sound is SDL's own, which says what went wrong in its one line: nothing to hush.
#include "engine/platform/backend.h"

namespace engine::platform::backend {

SoundSystemHush::SoundSystemHush() = default;
SoundSystemHush::~SoundSystemHush() = default;

}  // namespace engine::platform::backend
