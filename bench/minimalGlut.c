/* The cheapest program on the game's stack: a freeglut window of the game's size and
 * display mode that only clears and swaps, paced to 60 frames a second by sleeping as the
 * engine paces itself. real-program.sh sets the game beside it.
 * Usage: vorlane_minimal_glut [--frames N] */
#define _POSIX_C_SOURCE 200809L

#include <GL/freeglut.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "pacing.h"

/* The loop draws and presents on its own; freeglut only wants a display callback. */
static void onDisplay(void) {}

int main(int argc, char** argv) {
  long frames = 0; /* 0: until the window closes */
  glutInit(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (strcmp(argv[i], "--frames") == 0) frames = atol(argv[i + 1]);
  }
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(800, 600);
  int window = glutCreateWindow("minimal");
  glutDisplayFunc(onDisplay);
  double deadline = now() + FramePeriod;
  for (long frame = 1; frames == 0 || frame <= frames; ++frame) {
    glutMainLoopEvent();
    if (glutGetWindow() != window) break;
    glViewport(0, 0, 800, 600);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    if (frame == frames) break;
    waitForNextFrame(&deadline);
  }
  glutDestroyWindow(window);
  glutExit();
  return 0;
}
