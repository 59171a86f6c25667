// alsa-lib prints a many-line complaint of its own when there is no sound card, on top of
// SDL's one-line error, so it is hushed while the device opens. SDL loads the same library.
#include <alsa/asoundlib.h>

#include "engine/platform/backend.h"

namespace engine::platform::backend {

namespace {
void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

SoundSystemHush::SoundSystemHush() { snd_lib_error_set_handler(ignoreAlsa); }
// Back to alsa-lib's default.
SoundSystemHush::~SoundSystemHush() { snd_lib_error_set_handler(nullptr); }

}  // namespace engine::platform::backend
