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

void Pacer::start(bool vsyncAccepted, double now, double refreshRate) {
  probing_ = vsyncAccepted;
  vsyncLive_ = false;
  probed_ = 0;
  blocked_ = 0.0;
  deadline_ = now + FramePeriod;
  refreshRate_ = refreshRate > 0.0 ? refreshRate : FastestRefreshRate;
  watched_ = 0;
}

void Pacer::presented(double presentSeconds) {
  if (!probing_) return;
  blocked_ += presentSeconds;
  if (++probed_ < VsyncProbeFrames) return;
  vsyncLive_ = blocked_ / probed_ >= VsyncBlockingSeconds;
  probing_ = false;
}

void Pacer::wait() {
  const double now = platform::now();
  if (vsyncLive_) {
    // Counted over a window of frames: one frame's time says little, the clock's steps being
    // as coarse as a few milliseconds on some systems.
    if (watched_ == 0) watchedSince_ = now;
    if (++watched_ <= WatchedFrames) return;
    const bool waits = now - watchedSince_ >= WatchedFrames / (1.1 * refreshRate_);
    watched_ = 1;
    watchedSince_ = now;
    if (waits) return;
    vsyncLive_ = false;
    deadline_ = now;
  }
  // While probing we still sleep: a present that waits for the display blocks either way.
  if (now >= deadline_ + StallPeriods * FramePeriod) deadline_ = now;
  platform::sleepUntil(deadline_);
  deadline_ += FramePeriod;
}

}  // namespace engine
