// The pacer on the stand-in clock: the deadlines it sleeps to after frames on time, late and
// stalled, and staying out of the way of a vsync that really waits.
#include "engine/core/Pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fakePlatform.h"

namespace {

constexpr double Period = engine::Pacer::FramePeriod;

TEST(Pacer, KeepsEachFrameOnItsDeadlineUntilAStallOfSeveralFrames) {
  const struct {
    const char* what;
    double late;            // periods past the fourth frame's deadline at its wait
    double firstOfTheNext;  // the deadline the next four waits start from, in periods
  } cases[] = {
      {"on time", -0.5, 4.0},
      {"half a period late", 0.5, 4.0},
      // The frames owed come at once, then the rhythm goes on where it was.
      {"a stall of one period", 1.25, 4.0},
      {"a stall of two periods", 2.25, 4.0},
      {"a stall just short of the limit", engine::Pacer::StallPeriods - 0.01, 4.0},
      // Held up for long: a new rhythm from the present, and no burst to catch up.
      {"a stall of many periods", 10.25, 14.25},
  };
  for (const auto& c : cases) {
    fakeplatform::reset();
    engine::Pacer pacer;
    pacer.start(false, 0.0);
    fakeplatform::State& fake = fakeplatform::state();
    for (int frame = 0; frame < 3; ++frame) pacer.wait();
    fake.time = (4.0 + c.late) * Period;
    // Frames of no work from here: each wait finds the clock where the last sleep left it.
    for (int frame = 0; frame < 4; ++frame) pacer.wait();
    ASSERT_EQ(fake.sleeps.size(), 7u) << c.what;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(fake.sleeps[static_cast<size_t>(i)], (i + 1) * Period, 1e-9) << c.what;
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(fake.sleeps[static_cast<size_t>(3 + i)], (c.firstOfTheNext + i) * Period, 1e-9)
          << c.what << ", wait " << i + 4;
    }
  }
}

TEST(Pacer, LeavesThePacingToAVsyncThatWaitsForTheDisplay) {
  const struct {
    double presentSeconds;
    bool sleeps;
  } cases[] = {{0.012, false}, {0.0005, true}};
  for (const auto& c : cases) {
    fakeplatform::reset();
    engine::Pacer pacer;
    pacer.start(true, 0.0);
    for (int frame = 0; frame < 40; ++frame) {
      pacer.presented(c.presentSeconds);
      pacer.wait();
    }
    // The probe's frames sleep either way; after it only a vsync that does not block needs to.
    const size_t afterProbe = fakeplatform::state().sleeps.size();
    EXPECT_EQ(afterProbe > 30u, c.sleeps) << c.presentSeconds << " s presents";
  }
}

// Presents that block passed the probe; from then on the frames come as fast as the display
// lets them. Faster than it refreshes, the presents were only slow, and sleeping paces them.
TEST(Pacer, SleepsAgainWhenFramesLeftToVsyncComeFasterThanTheDisplayRefreshes) {
  const struct {
    const char* what;
    double refreshRate;   // the display's, as the platform says it (0: it does not)
    double frameSeconds;  // from one wait to the next, left to vsync
    bool sleeps;
  } cases[] = {
      {"vsync at 60 Hz", 60.0, 1.0 / 60.0, false},
      {"vsync at 144 Hz", 144.0, 1.0 / 144.0, false},
      {"vsync on a display that does not say its rate", 0.0, 1.0 / 144.0, false},
      {"software GL's slow presents on a 60 Hz display", 60.0, 0.008, true},
      {"slow presents on a display that does not say its rate", 0.0, 0.002, true},
  };
  for (const auto& c : cases) {
    fakeplatform::reset();
    fakeplatform::State& fake = fakeplatform::state();
    engine::Pacer pacer;
    pacer.start(true, 0.0, c.refreshRate);
    for (int frame = 0; frame < 30; ++frame) {
      pacer.presented(0.012);
      pacer.wait();
    }
    const size_t probeSleeps = fake.sleeps.size();
    for (int frame = 0; frame < 200; ++frame) {
      fake.time += c.frameSeconds;
      pacer.presented(0.012);
      pacer.wait();
    }
    const std::vector<double>& sleeps = fake.sleeps;
    ASSERT_EQ(sleeps.size() > probeSleeps, c.sleeps) << c.what;
    if (c.sleeps) {
      // Within a window of frames, and at 60 a second from there on.
      EXPECT_LE(probeSleeps + 200 - sleeps.size(), 2u * engine::Pacer::WatchedFrames) << c.what;
      EXPECT_NEAR(sleeps.back() - sleeps[sleeps.size() - 2], Period, 1e-9) << c.what;
    }
  }
}

}  // namespace
