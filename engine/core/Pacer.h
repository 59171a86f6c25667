// Frame pacing at 60 frames a second, by the driver's vsync where it really waits for the
// display and by sleeping otherwise, so the loop never spins. Sleeping, each frame is due a
// period after the one before it was due, however late that one was shown: a late frame
// shortens the next wait instead of moving the rhythm. Left to vsync, the frames still may not
// come faster than the display refreshes: faster, presents that looked like waiting were only
// slow (software GL on a loaded machine), and sleeping takes over.
#pragma once

namespace engine {

class Pacer {
 public:
  static constexpr double FramePeriod = 1.0 / 60.0;
  // Late by this many periods or more, the program was held up rather than busy (a window
  // dragged, the machine swapping, a debugger, a pause), and the frames owed would only be
  // a burst of pictures nobody sees: the rhythm starts again from the present. A loaded
  // machine's scheduler keeps a process from the processor for up to its latency period
  // (24 ms on a machine of eight cores or more), which with the frame's own work stays
  // under three periods: those frames are caught up, at most three at once.
  static constexpr int StallPeriods = 3;

  // Left to vsync, frames are counted in windows of this many: more of them in the time the
  // display refreshes this many times, and a tenth more, and vsync is not waiting.
  static constexpr int WatchedFrames = 60;
  // The rate a display that does not say its own is taken to refresh at, at most: none that
  // players have refreshes faster, and one that does is paced by sleeping.
  static constexpr double FastestRefreshRate = 250.0;

  // vsyncAccepted: the driver said yes to vsync; whether it really blocks is found out by
  // timing the first presents. refreshRate: the display's, in Hz (0 where unknown).
  void start(bool vsyncAccepted, double now, double refreshRate = 0.0);
  // How long the present of the frame just shown took.
  void presented(double presentSeconds);
  // Waits until the next frame is due (at once, when vsync does the waiting).
  void wait();

 private:
  bool probing_ = false;
  bool vsyncLive_ = false;
  int probed_ = 0;
  double blocked_ = 0.0;
  double deadline_ = 0.0;
  double refreshRate_ = FastestRefreshRate;
  int watched_ = 0;  // frames left to vsync in the window begun at watchedSince_
  double watchedSince_ = 0.0;
};

}  // namespace engine
