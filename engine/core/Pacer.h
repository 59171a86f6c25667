// Frame pacing at 60 frames a second, by the driver's vsync where it really waits for the
// display and by sleeping otherwise, so the loop never spins.
#pragma once

namespace engine {

class Pacer {
 public:
  static constexpr double FramePeriod = 1.0 / 60.0;

  // vsyncAccepted: the driver said yes to vsync; whether it really blocks is found out by
  // timing the first presents.
  void start(bool vsyncAccepted, double now);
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
};

}  // namespace engine
