// Until vsync has shown that it really blocks, frames are paced by sleeping: some drivers
// accept a swap interval and then ignore it.
#include "engine/core/Pacer.h"

#include "engine/platform.h"

namespace engine {

namespace {

// Presenting blocks this long on average when the driver really waits for the display.
constexpr double VsyncBlockingSeconds = 0.003;
constexpr int VsyncProbeFrames = 30;

}  // namespace

void Pacer::start(bool vsyncAccepted, double now) {
  probing_ = vsyncAccepted;
  vsyncLive_ = false;
  probed_ = 0;
  blocked_ = 0.0;
  deadline_ = now + FramePeriod;
}

void Pacer::presented(double presentSeconds) {
  if (!probing_) return;
  blocked_ += presentSeconds;
  if (++probed_ < VsyncProbeFrames) return;
  vsyncLive_ = blocked_ / probed_ >= VsyncBlockingSeconds;
  probing_ = false;
}

void Pacer::wait() {
  // While probing we still sleep: a present that waits for the display blocks either way.
  if (vsyncLive_) return;
  const double now = platform::now();
  if (now >= deadline_ + StallPeriods * FramePeriod) deadline_ = now;
  platform::sleepUntil(deadline_);
  deadline_ += FramePeriod;
}

}  // namespace engine
