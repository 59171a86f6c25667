/* Draws a recording made by glCallRecorder (see glRecording.h) in a freeglut window of the
 * game's size and display mode, with none of the game's code: the set-up once, then the
 * recorded frames over and over, paced to 60 frames a second as minimalGlut.c is. The sound
 * side is replayed alike: SDL set up as the game set it up, the same device, the same sounds
 * loaded and played in the frames the game played them. The floor real-program.sh measures the
 * game against: the same picture and sound on the same libraries, at the least cost.
 * Usage: vorlane_gl_replay RECORDING [--frames N] [--png N FILE] [--segments N FILE]
 *   --png N FILE       writes the Nth frame drawn, from 1, as a PNG (read back before the swap)
 *   --segments N FILE  writes the line segments the Nth frame drew, in window coordinates as
 *                      GL's feedback mode gives them (y up, 800 x 600), with the line width,
 *                      as JSON: {"width": W, "lineWidth": L, "segments": [x0, y0, x1, y1, ...]}.
 *                      The frame is drawn a second time for it, after its picture.
 * At the end it prints how many sounds it holds, how many it started and whether the sound
 * device was open. */
#define _POSIX_C_SOURCE 200809L

#include <GL/freeglut.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "glRecording.h"
#include "pacing.h"
#include "stb_image_write.h"

enum { WindowWidth = 800, WindowHeight = 600 };

static void fail(const char* what) {
  fprintf(stderr, "vorlane_gl_replay: %s\n", what);
  exit(1);
}

/* The recording: the set-up is read from the file call by call, so that each texture image is
 * held only while it is uploaded, as the game holds its own; the frames are then read whole and
 * a cursor walks them. Reads copy, as the values are unaligned. */
static struct {
  FILE* file;           /* while the set-up is read */
  unsigned char* bytes; /* the frames, once read */
  size_t size;
  size_t at;
  unsigned char* scratch; /* the data of the call being read from the file */
  size_t scratchSize;
} rec;

static void take(void* out, size_t size) {
  if (rec.file != NULL) {
    if (size > 0 && fread(out, size, 1, rec.file) != 1) fail("the recording ends inside a call");
    return;
  }
  if (size > rec.size - rec.at) fail("the recording ends inside a call");
  memcpy(out, rec.bytes + rec.at, size);
  rec.at += size;
}
static const void* skip(size_t size) {
  if (rec.file != NULL) {
    if (size > rec.scratchSize) {
      free(rec.scratch);
      rec.scratch = malloc(size);
      if (rec.scratch == NULL) fail("out of memory");
      rec.scratchSize = size;
    }
    take(rec.scratch, size);
    return rec.scratch;
  }
  if (size > rec.size - rec.at) fail("the recording ends inside a call");
  const void* start = rec.bytes + rec.at;
  rec.at += size;
  return start;
}
static GLubyte u8(void) {
  GLubyte v;
  take(&v, sizeof v);
  return v;
}
static GLenum u32(void) {
  GLenum v;
  take(&v, sizeof v);
  return v;
}
static GLint i32(void) {
  GLint v;
  take(&v, sizeof v);
  return v;
}

static void openRecording(const char* path) {
  rec.file = fopen(path, "rb");
  if (rec.file == NULL) fail("cannot open the recording");
  char magic[sizeof GL_RECORDING_MAGIC - 1];
  if (fread(magic, sizeof magic, 1, rec.file) != 1 ||
      memcmp(magic, GL_RECORDING_MAGIC, sizeof magic) != 0) {
    fail("not a recording");
  }
}

/* After the set-up: the frames, read whole. */
static void readFrames(void) {
  const long at = ftell(rec.file);
  fseek(rec.file, 0, SEEK_END);
  const long end = ftell(rec.file);
  fseek(rec.file, at, SEEK_SET);
  if (at < 0 || end <= at) fail("no frames in the recording");
  rec.size = (size_t)(end - at);
  rec.bytes = malloc(rec.size);
  if (rec.bytes == NULL || fread(rec.bytes, rec.size, 1, rec.file) != 1) {
    fail("cannot read the recording");
  }
  fclose(rec.file);
  rec.file = NULL;
  free(rec.scratch);
  rec.scratch = NULL;
  rec.scratchSize = 0;
  rec.at = 0;
}

/* A draw from arrays: the recording holds the vertices (and normals) one after another. */
static void drawArrays(void) {
  const GLenum mode = u32();
  const GLint count = i32();
  const GLint size = u8();
  const int normals = u8();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(size, GL_FLOAT, 0, skip((size_t)(count * size) * sizeof(GLfloat)));
  if (normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, skip((size_t)(count * 3) * sizeof(GLfloat)));
  }
  glDrawArrays(mode, 0, count);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

static int quitting; /* SDL was told to quit */

/* The sounds, by the number of their load. */
static struct {
  Mix_Chunk** chunks;
  uint32_t count;
} sounds;

static long plays; /* sounds started, set-up and frames together */

static Mix_Chunk* sound(uint32_t number) {
  if (number == UINT32_MAX) return NULL; /* one the game never loaded */
  if (number >= sounds.count) fail("a sound played before it was loaded");
  return sounds.chunks[number];
}

/* Reads a hint's name or value into out, ended as a C string. */
static const char* text(char* out, size_t room) {
  const GLenum bytes = u32();
  if (bytes >= room) fail("a hint too long");
  take(out, bytes);
  out[bytes] = '\0';
  return out;
}

static void setHint(void) {
  const GLubyte priority = u8();
  char name[256], value[256];
  text(name, sizeof name);
  text(value, sizeof value);
  if (priority == 255) {
    SDL_SetHint(name, value);
  } else {
    SDL_SetHintWithPriority(name, value, (SDL_HintPriority)priority);
  }
}

static void loadSound(void) {
  /* Loads belong to the set-up: the frames are played over and over. */
  if (rec.file == NULL) fail("a sound loaded in the recorded frames");
  const GLenum bytes = u32();
  if (bytes > INT32_MAX) fail("a sound too large");
  SDL_RWops* memory = SDL_RWFromConstMem(skip(bytes), (int)bytes);
  Mix_Chunk** grown = realloc(sounds.chunks, (sounds.count + 1) * sizeof *grown);
  if (grown == NULL) fail("out of memory");
  sounds.chunks = grown;
  sounds.chunks[sounds.count++] = memory != NULL ? Mix_LoadWAV_RW(memory, 1) : NULL;
}

static void freeSounds(void) {
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) Mix_HaltChannel(-1);
  for (uint32_t i = 0; i < sounds.count; ++i) {
    if (sounds.chunks[i] != NULL) Mix_FreeChunk(sounds.chunks[i]);
  }
  free(sounds.chunks);
  sounds.chunks = NULL;
  sounds.count = 0;
}

/* The GL calls the replay makes from their rows (engine/glCalls.h, glRecording.h): each value
 * read in its own type, or the floats a pointer passes, read in place. */
#define REPLAYED_ROW(name, returns, params, standIn, kept) \
  GL_RECORDING_##kept(REPLAYED_CALL, REPLAYED_BY_HAND, name, params)
#define REPLAYED_CALL(kind, name, params) \
  case Op_##name: {                       \
    GLCALL_EACH(REPLAYED_VALUE, params)   \
    name(GLCALL_ARGUMENTS(params));       \
  } break;
#define REPLAYED_BY_HAND(name)
#define REPLAYED_VALUE(kind, p) \
  GLCALL_TYPE_##kind p;         \
  GLCALL_FORM_##kind(REPLAYED_VALUE_, p)
#define REPLAYED_VALUE_Value(p) take(&(p), sizeof(p));
#define REPLAYED_VALUE_Floats(p, count) (p) = skip((count) * sizeof *(p));
#define REPLAYED_VALUE_Opaque(p) \
  _Static_assert(0, "a call with data of a length its row does not give is replayed by hand");

/* Performs calls up to the next OpSwap or OpFrames, and says which ended them. */
static int perform(void) {
  for (;;) {
    if (rec.file == NULL && rec.at == rec.size) return 0;
    GLubyte op = 0;
    if (rec.file != NULL && fread(&op, 1, 1, rec.file) != 1) return 0;
    if (rec.file == NULL) op = u8();
    switch (op) {
      /* The GL calls made from their rows; those kept by hand follow the frames' two ops. */
      GL_RECORDED_CALLS(REPLAYED_ROW)
      case OpFrames:
      case OpSwap:
        return op;
      case Op_glDrawArrays:
        drawArrays();
        break;
      case Op_glLightfv: {
        GLenum light = u32(), pname = u32();
        GLfloat values[4] = {0};
        const GLubyte count = u8();
        if (count > 4) fail("a light with too many values");
        take(values, count * sizeof *values);
        glLightfv(light, pname, values);
      } break;
      case Op_glDeleteTextures: {
        const GLint n = i32();
        if (n < 0) fail("a negative texture count");
        glDeleteTextures(n, skip((size_t)n * sizeof(GLuint)));
      } break;
      case Op_glTexImage2D: {
        GLenum target = u32();
        GLint level = i32(), internal = i32(), w = i32(), h = i32(), border = i32();
        GLenum format = u32(), type = u32(), bytes = u32();
        const void* pixels = bytes > 0 ? skip(bytes) : NULL;
        glTexImage2D(target, level, internal, w, h, border, format, type, pixels);
      } break;
      case OpSdlSetHint:
        setHint();
        break;
      case OpSdlInit:
        SDL_InitSubSystem(u32());
        break;
      case OpSdlQuit:
        SDL_QuitSubSystem(u32());
        break;
      case OpSdlPollEvents: {
        /* With SDL up, Ctrl-C and termination come as a quit event, as in the game. */
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
          if (event.type == SDL_QUIT) quitting = 1;
        }
      } break;
      case OpMixOpen: {
        GLint rate = i32();
        GLenum format = u32();
        GLint channels = i32(), samples = i32();
        Mix_OpenAudioDevice(rate, (Uint16)format, channels, samples, NULL, i32());
      } break;
      case OpMixClose:
        Mix_CloseAudio();
        break;
      case OpMixAllocate:
        Mix_AllocateChannels(i32());
        break;
      case OpMixReserve:
        Mix_ReserveChannels(i32());
        break;
      case OpMixGroup: {
        GLint from = i32(), to = i32();
        Mix_GroupChannels(from, to, i32());
      } break;
      case OpMixLoad:
        loadSound();
        break;
      case OpMixFree: {
        const GLenum number = u32();
        Mix_Chunk* chunk = sound(number);
        if (chunk != NULL) {
          Mix_FreeChunk(chunk);
          sounds.chunks[number] = NULL;
        }
      } break;
      case OpMixChunkVolume: {
        Mix_Chunk* chunk = sound(u32());
        const GLint volume = i32();
        if (chunk != NULL) Mix_VolumeChunk(chunk, volume);
      } break;
      case OpMixVolume: {
        GLint channel = i32();
        Mix_Volume(channel, i32());
      } break;
      case OpMixPlay: {
        GLint channel = i32();
        Mix_Chunk* chunk = sound(u32());
        GLint loops = i32(), ticks = i32();
        if (chunk != NULL && Mix_PlayChannelTimed(channel, chunk, loops, ticks) >= 0) ++plays;
      } break;
      case OpMixHalt:
        Mix_HaltChannel(i32());
        break;
      case OpMixPause:
        Mix_Pause(i32());
        break;
      case OpMixResume:
        Mix_Resume(i32());
        break;
      default:
        fail("an unknown call in the recording");
    }
  }
}

static void writePng(const char* path) {
  static unsigned char pixels[WindowWidth * WindowHeight * 3];
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, WindowWidth, WindowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  /* GL's rows run bottom-up, PNG's top-down. */
  stbi_flip_vertically_on_write(1);
  if (!stbi_write_png(path, WindowWidth, WindowHeight, 3, pixels, WindowWidth * 3)) {
    fail("cannot write the PNG");
  }
}

/* Draws the frame just drawn again, in feedback mode, and writes its lines' segments. The
 * recording's position is put back where it was, so the loop goes on as before. */
static void writeSegments(size_t frameStart, const char* path) {
  enum { Room = 1 << 22 };
  static GLfloat feedback[Room];
  const size_t end = rec.at;
  GLfloat lineWidth = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &lineWidth);
  glFeedbackBuffer(Room, GL_2D, feedback);
  glRenderMode(GL_FEEDBACK);
  rec.at = frameStart;
  if (perform() != OpSwap) fail("a frame without its end");
  const GLint used = glRenderMode(GL_RENDER);
  if (used < 0) fail("the frame's feedback overflowed");
  rec.at = end;
  FILE* out = fopen(path, "w");
  if (out == NULL) fail("cannot write the segments");
  fprintf(out, "{\"width\": %d, \"height\": %d, \"lineWidth\": %g, \"segments\": [", WindowWidth,
          WindowHeight, lineWidth);
  long segments = 0;
  for (GLint i = 0; i < used;) {
    const GLenum token = (GLenum)feedback[i++];
    switch (token) {
      case GL_LINE_TOKEN:
      case GL_LINE_RESET_TOKEN:
        fprintf(out, "%s%.3f, %.3f, %.3f, %.3f", segments > 0 ? ", " : "", feedback[i],
                feedback[i + 1], feedback[i + 2], feedback[i + 3]);
        i += 4;
        ++segments;
        break;
      case GL_POLYGON_TOKEN:
        i += 1 + 2 * (GLint)feedback[i];
        break;
      case GL_POINT_TOKEN:
      case GL_BITMAP_TOKEN:
      case GL_DRAW_PIXEL_TOKEN:
      case GL_COPY_PIXEL_TOKEN:
        i += 2;
        break;
      case GL_PASS_THROUGH_TOKEN:
        i += 1;
        break;
      default:
        fail("a feedback token unknown");
    }
  }
  fprintf(out, "]}\n");
  if (fclose(out) != 0) fail("cannot write the segments");
  printf("segments %ld, line width %g\n", segments, lineWidth);
}

/* The loop draws and presents on its own; freeglut only wants a display callback. */
static void onDisplay(void) {}

int main(int argc, char** argv) {
  long frames = 0; /* 0: until the window closes */
  long pngFrame = 0;
  const char* pngPath = NULL;
  long segmentsFrame = 0;
  const char* segmentsPath = NULL;
  glutInit(&argc, argv);
  if (argc < 2) {
    fail("usage: vorlane_gl_replay RECORDING [--frames N] [--png N FILE] [--segments N FILE]");
  }
  for (int i = 2; i + 1 < argc; ++i) {
    if (strcmp(argv[i], "--frames") == 0) frames = atol(argv[i + 1]);
    if (strcmp(argv[i], "--png") == 0 && i + 2 < argc) {
      pngFrame = atol(argv[i + 1]);
      pngPath = argv[i + 2];
    }
    if (strcmp(argv[i], "--segments") == 0 && i + 2 < argc) {
      segmentsFrame = atol(argv[i + 1]);
      segmentsPath = argv[i + 2];
    }
  }
  openRecording(argv[1]);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(WindowWidth, WindowHeight);
  int window = glutCreateWindow("replay");
  glutDisplayFunc(onDisplay);
  if (perform() != OpFrames) fail("no frames in the recording");
  readFrames();
  double deadline = now() + FramePeriod;
  for (long frame = 1; frames == 0 || frame <= frames; ++frame) {
    glutMainLoopEvent();
    if (glutGetWindow() != window || quitting) break;
    if (rec.at == rec.size) rec.at = 0;
    const size_t frameStart = rec.at;
    if (perform() != OpSwap) fail("a frame without its end");
    if (frame == pngFrame) writePng(pngPath);
    if (frame == segmentsFrame) writeSegments(frameStart, segmentsPath);
    glutSwapBuffers();
    if (frame == frames) break;
    waitForNextFrame(&deadline);
  }
  /* What real-program.sh checks the sound side by. */
  uint32_t loaded = 0;
  for (uint32_t i = 0; i < sounds.count; ++i) loaded += sounds.chunks[i] != NULL;
  printf("sounds loaded %u, plays %ld, device %s\n", loaded, plays,
         Mix_QuerySpec(NULL, NULL, NULL) != 0 ? "open" : "closed");
  freeSounds();
  Mix_CloseAudio();
  SDL_Quit();
  glutDestroyWindow(window);
  glutExit();
  return 0;
}
