/* Preloaded into a program by vorlane_measure_run to find when its first frame was shown: wraps
 * glXSwapBuffers and, when the first call returns, writes the monotonic clock (seconds) to the
 * file named by VORLANE_FIRST_FRAME_FILE. Any GLX program can be timed so, the same way. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void (*SwapBuffers)(void* display, unsigned long drawable);

void glXSwapBuffers(void* display, unsigned long drawable) {
  static SwapBuffers real;
  static int shown;
  if (real == NULL) {
    /* dlsym hands back a function as an object pointer; POSIX makes this copy well defined. */
    void* found = dlsym(RTLD_NEXT, "glXSwapBuffers");
    memcpy(&real, &found, sizeof real);
  }
  if (real != NULL) real(display, drawable);
  if (shown) return;
  shown = 1;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  const char* path = getenv("VORLANE_FIRST_FRAME_FILE");
  FILE* file = path != NULL ? fopen(path, "w") : NULL;
  if (file == NULL) return;
  fprintf(file, "%ld.%09ld\n", (long)t.tv_sec, t.tv_nsec);
  fclose(file);
}
