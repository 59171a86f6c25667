// SDL's Windows sound drivers (WASAPI, DirectSound, winmm) say nothing of their own when a device
// cannot open: SDL's one-line error is all there is, and nothing is hushed.
#include "engine/platform/backend.h"

namespace engine::platform::backend {

SoundSystemHush::SoundSystemHush() = default;
SoundSystemHush::~SoundSystemHush() = default;

}  // namespace engine::platform::backend
