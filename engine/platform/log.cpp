// The log: one line at a time on standard error.
#include <cstdio>

#include "engine/platform.h"

namespace engine::platform {

void writeLog(const char* line) {
  // One call, so a line is never split by another writer's.
  std::fprintf(stderr, "%s\n", line != nullptr ? line : "");
}

}  // namespace engine::platform
