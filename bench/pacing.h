/* The pacing the floor programs share with each other, so they keep 60 frames a second the
 * same way: a monotonic clock, a sleep to an absolute deadline on it, and the step from one
 * frame's deadline to the next. */
#ifndef VORLANE_BENCH_PACING_H
#define VORLANE_BENCH_PACING_H

#include <time.h>

static const double FramePeriod = 1.0 / 60.0;

static inline double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static inline void sleepUntil(double deadline) {
  struct timespec t;
  t.tv_sec = (time_t)deadline;
  t.tv_nsec = (long)((deadline - (double)t.tv_sec) * 1e9);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) != 0) {
  }
}

/* Sleeps until the frame's deadline and moves it on by a frame. After a stall it starts afresh
 * instead of racing to catch up. Start with *deadline = now() + FramePeriod. */
static inline void waitForNextFrame(double* deadline) {
  const double t = now();
  if (t > *deadline + FramePeriod) *deadline = t;
  sleepUntil(*deadline);
  *deadline += FramePeriod;
}

#endif
