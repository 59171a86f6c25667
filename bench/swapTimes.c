/* Preloaded into a program by bench/pacing.sh to note when each frame was shown: wraps
 * glXSwapBuffers as bench/firstFrame.c does and, as each call returns, writes the monotonic
 * clock (seconds) as a line to the file named by VORLANE_SWAP_TIMES_FILE. The lines are
 * buffered, so a frame costs no write of its own; the buffer goes out when the program exits. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*SwapBuffers)(void* display, unsigned long drawable);

static FILE* times;

/* A line is 21 bytes: the buffer holds some 50,000 frames before it writes. */
static char timesBuffer[1 << 20];

__attribute__((destructor)) static void closeTimes(void) {
  if (times != NULL) fclose(times);
  times = NULL;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  static SwapBuffers real;
  static int opened;
  if (real == NULL) {
    /* dlsym hands back a function as an object pointer; POSIX makes this copy well defined. */
    void* found = dlsym(RTLD_NEXT, "glXSwapBuffers");
    memcpy(&real, &found, sizeof real);
  }
  if (real != NULL) real(display, drawable);
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  if (!opened) {
    opened = 1;
    const char* path = getenv("VORLANE_SWAP_TIMES_FILE");
    times = path != NULL ? fopen(path, "w") : NULL;
    if (times != NULL) setvbuf(times, timesBuffer, _IOFBF, sizeof timesBuffer);
  }
  if (times != NULL) fprintf(times, "%ld.%09ld\n", (long)t.tv_sec, t.tv_nsec);
}
