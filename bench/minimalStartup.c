/* The cheapest start-up with the game's libraries: the game's freeglut window (size and display
 * mode as engine/platform/window.cpp asks) and its sound device (SDL2_mixer at the mixer format
 * of engine/platform/audio.cpp, falling back to SDL's silent driver as the game does when no
 * device opens), then one frame cleared and shown, and out. real-program.sh sets the game's time
 * to its first frame beside this one's. Usage: vorlane_minimal_startup */
#include <GL/freeglut.h>
#include <SDL.h>
#include <SDL_mixer.h>

static int openMixer(void) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 1, 1024, NULL, 0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  return 1;
}

/* freeglut wants a display callback; the frame is drawn below. */
static void onDisplay(void) {}

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(800, 600);
  int window = glutCreateWindow("minimal start-up");
  glutDisplayFunc(onDisplay);
  /* As the game: the window first, then the sound device, both before the first frame. */
  int mixer = openMixer();
  if (!mixer) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    mixer = openMixer();
  }
  glutMainLoopEvent();
  glViewport(0, 0, 800, 600);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glutSwapBuffers();
  if (mixer) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  glutDestroyWindow(window);
  glutExit();
  return 0;
}
