// The clock: Windows' performance counter, and sleeping until a given time on a waitable timer
// of high resolution where Windows has one (10 from 1803 on), else on a plain one with the
// system's timer at its finest, 1 ms: Sleep's and a plain timer's default step is 15.6 ms,
// coarser than a frame.
#include <windows.h>
// After <windows.h>, whose words it uses.
#include <timeapi.h>

#include <cmath>

#include "engine/platform.h"

namespace engine::platform {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

double counterPeriod() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return 1.0 / static_cast<double>(frequency.QuadPart);
}

// Made on the first sleep, kept for the run.
HANDLE sleepTimer() {
  static const HANDLE timer = [] {
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
    if (made == nullptr) {
      timeBeginPeriod(1);
      made = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    return made;
  }();
  return timer;
}

}  // namespace

double now() {
  static const double period = counterPeriod();
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) * period;
}

void sleepUntil(double time) {
  const double remaining = time - now();
  if (!(remaining > 0.0) || !std::isfinite(remaining)) return;
  HANDLE timer = sleepTimer();
  // Relative times are negative, in 100 ns.
  LARGE_INTEGER due{};
  due.QuadPart = -static_cast<LONGLONG>(std::ceil(remaining * 1e7));
  if (timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0) {
    WaitForSingleObject(timer, INFINITE);
    return;
  }
  Sleep(static_cast<DWORD>(std::ceil(remaining * 1000.0)));
}

}  // namespace engine::platform
