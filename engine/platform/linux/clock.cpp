// The clock: monotonic seconds, and sleeping until a given time.
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/platform.h"

namespace engine::platform {

double now() {
  const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceOrigin).count();
}

void sleepUntil(double time) {
  const double remaining = time - now();
  if (!(remaining > 0.0) || !std::isfinite(remaining)) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

}  // namespace engine::platform
