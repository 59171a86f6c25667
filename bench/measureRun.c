/* Runs a command and prints what it cost on one line: wall seconds from start to exit, user
 * and system CPU seconds, peak resident memory in KiB, and seconds from start to its first
 * frame shown (-1 when it showed none). Standard output and error of the command go to
 * /dev/null. The first frame is found by preloading the vorlane_first_frame library into the
 * command. Usage: vorlane_measure_run FIRST_FRAME_LIBRARY COMMAND [ARGS...] */
#define _POSIX_C_SOURCE 200809L
#define _DEFAULT_SOURCE

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static double seconds(struct timeval t) { return (double)t.tv_sec + (double)t.tv_usec * 1e-6; }

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: vorlane_measure_run FIRST_FRAME_LIBRARY COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  char stamp[] = "/tmp/vorlane-first-frame-XXXXXX";
  int stampFile = mkstemp(stamp);
  if (stampFile < 0) {
    perror("vorlane_measure_run: mkstemp");
    return 1;
  }
  close(stampFile);
  double start = now();
  pid_t child = fork();
  if (child < 0) {
    perror("vorlane_measure_run: fork");
    return 1;
  }
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    setenv("LD_PRELOAD", argv[1], 1);
    setenv("VORLANE_FIRST_FRAME_FILE", stamp, 1);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0) {
    perror("vorlane_measure_run: wait4");
    return 1;
  }
  double wall = now() - start;
  double firstFrame = -1.0;
  FILE* shown = fopen(stamp, "r");
  if (shown != NULL) {
    double at = 0.0;
    if (fscanf(shown, "%lf", &at) == 1) firstFrame = at - start;
    fclose(shown);
  }
  unlink(stamp);
  printf("%.6f %.6f %.6f %ld %.6f\n", wall, seconds(usage.ru_utime), seconds(usage.ru_stime),
         usage.ru_maxrss, firstFrame);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
