/* Preloaded into the program by the end-to-end tests to play a machine without SDL's
 * libraries: opening any of them fails, as dlopen fails for a library that is not there. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

typedef void* (*Open)(const char* file, int mode);

void* dlopen(const char* file, int mode) {
  static Open real;
  if (real == NULL) {
    void* found = dlsym(RTLD_NEXT, "dlopen");
    memcpy(&real, &found, sizeof real);
  }
  if (file != NULL && strstr(file, "libSDL2") != NULL) return NULL;
  return real(file, mode);
}
