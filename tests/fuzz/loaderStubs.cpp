// What the loaders take from the rest of the backend. The fuzzers call the decode steps only,
// which never reach GL, and their log would only slow them down.
#include "engine/platform.h"
#include "engine/platform/backend.h"

namespace engine::platform {

void writeLog(const char*) {}

bool backend::windowAlive() { return true; }

}  // namespace engine::platform
