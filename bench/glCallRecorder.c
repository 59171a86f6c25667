/* Preloaded into a GL program to record the GL calls of a stretch of its frames, so that
 * glReplay can draw the very same picture with none of the program's own work: the floor the
 * program's drawing is measured against. Each wrapped call is passed on to the real one
 * unchanged. Frames end at glXSwapBuffers (freeglut's glutSwapBuffers calls it, and calls GL
 * through its own imports, so what glutWireSphere draws is caught here too).
 *
 *   VORLANE_RECORD_FILE    where the recording goes (nothing is recorded without it)
 *   VORLANE_RECORD_FIRST   the first frame recorded, from 1 (default 1)
 *   VORLANE_RECORD_FRAMES  how many frames are recorded (default 1)
 *
 * Before the first recorded frame every texture upload and state change is kept, without the
 * drawing, so that the replay starts from the state the program had (the font, for one, is
 * uploaded once at start-up). The form is in glRecording.h.
 *
 * The calls wrapped are the rows of engine/glCalls.h (the game's own) and of glRecording.h (those
 * of the libraries under it); most wrappers are made from their rows, and the few whose data
 * has a length their row does not give are written out here.
 *
 * Queries and read-backs are not kept, nor glGenTextures: in this GL binding a name is enough
 * to make the texture, and the replay binds the names the game was given. */
#define _GNU_SOURCE

#include <GL/gl.h>
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "callRecorder.h"

static struct {
  int started;
  FILE* file; /* null once the stretch is written, or when not recording */
  long frame; /* the frame being drawn, from 1 */
  long first;
  long last;
  int insideBegin; /* between glBegin and glEnd */
} recorder;

void* recorderLookUp(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (found == NULL) {
    fprintf(stderr, "glCallRecorder: no %s to pass calls on to\n", name);
    abort();
  }
  return found;
}

void recorderPut(const void* bytes, size_t size) { fwrite(bytes, 1, size, recorder.file); }

static long envNumber(const char* name, long fallback) {
  const char* text = getenv(name);
  return text != NULL && *text != '\0' ? atol(text) : fallback;
}

static void start(void) {
  recorder.started = 1;
  recorder.frame = 1;
  const char* path = getenv("VORLANE_RECORD_FILE");
  if (path == NULL || *path == '\0') return;
  recorder.first = envNumber("VORLANE_RECORD_FIRST", 1);
  recorder.last = recorder.first + envNumber("VORLANE_RECORD_FRAMES", 1) - 1;
  if (recorder.first < 1 || recorder.last < recorder.first) {
    fprintf(stderr, "glCallRecorder: no frames to record\n");
    return;
  }
  recorder.file = fopen(path, "wb");
  if (recorder.file == NULL) {
    perror("glCallRecorder");
    return;
  }
  recorderPut(GL_RECORDING_MAGIC, strlen(GL_RECORDING_MAGIC));
  if (recorder.first == 1) putOp(OpFrames);
}

/* Whether this call goes into the recording: any call in the recorded frames, and before them
 * any that is not drawing. Colours and texture coordinates are drawing only inside glBegin,
 * which glBegin's and glEnd's own kinds mark. */
int recorderKeeps(enum RecordedKind kind) {
  if (!recorder.started) start();
  if (kind == BeginCall || kind == EndCall) {
    recorder.insideBegin = kind == BeginCall;
    kind = DrawingCall;
  }
  if (recorder.file == NULL) return 0;
  if (recorder.frame >= recorder.first) return 1;
  if (kind == VertexDataCall) return !recorder.insideBegin;
  return kind == StateCall;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  REAL(glXSwapBuffers, void, (void*, unsigned long));
  real(display, drawable);
  if (!recorderKeeps(StateCall)) {
    ++recorder.frame;
    return;
  }
  if (recorder.frame >= recorder.first) putOp(OpSwap);
  if (recorder.frame == recorder.last) {
    if (fclose(recorder.file) != 0) perror("glCallRecorder");
    recorder.file = NULL;
  } else if (recorder.frame + 1 == recorder.first) {
    putOp(OpFrames);
  }
  ++recorder.frame;
}

/* The rows of engine/glCalls.h and glRecording.h that the recorder makes for itself: each call
 * passed on, then, if it is kept, its op and its values. Those kept by hand follow. */
#define RECORDED_ROW(name, returns, params, standIn, kept) \
  GL_RECORDING_##kept(RECORDED_CALL, RECORDED_BY_HAND, name, params)
#define RECORDED_CALL(kind, name, params)    \
  void name(GLCALL_PARAMETERS(params)) {     \
    REAL(name, void, (GLCALL_TYPES(params))) \
    real(GLCALL_ARGUMENTS(params));          \
    if (!recorderKeeps(kind)) return;        \
    putOp(Op_##name);                        \
    GLCALL_EACH(RECORDED_VALUE, params)      \
  }
#define RECORDED_BY_HAND(name)
#define RECORDED_VALUE(kind, p) GLCALL_FORM_##kind(RECORDED_VALUE_, p)
#define RECORDED_VALUE_Value(p) recorderPut(&(p), sizeof(p));
#define RECORDED_VALUE_Floats(p, count) recorderPut((p), (count) * sizeof *(p));
#define RECORDED_VALUE_Opaque(p) \
  _Static_assert(0, "a call with data of a length its row does not give is kept by hand");

GL_RECORDED_CALLS(RECORDED_ROW)

/* A draw from client arrays keeps the vertices it used, gathered in its order, so that the
 * replay draws them as one plain array. Only float positions and normals are kept: that is all
 * freeglut's wireframes use; anything else is said, so a picture that then differs is
 * explained. */
static int arraysUsable(void) {
  static int warned;
  GLint buffer = 0;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  GLint vertexType = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_TYPE, &vertexType);
  GLint normalType = GL_FLOAT;
  if (glIsEnabled(GL_NORMAL_ARRAY)) glGetIntegerv(GL_NORMAL_ARRAY_TYPE, &normalType);
  const int usable = glIsEnabled(GL_VERTEX_ARRAY) && buffer == 0 && vertexType == GL_FLOAT &&
                     normalType == GL_FLOAT && !glIsEnabled(GL_COLOR_ARRAY) &&
                     !glIsEnabled(GL_TEXTURE_COORD_ARRAY);
  if (!usable && !warned) {
    warned = 1;
    fputs(
        "glCallRecorder: a draw from arrays other than float vertices and normals in client "
        "memory is not recorded\n",
        stderr);
  }
  return usable;
}

static const GLfloat* arrayElement(GLenum pointerName, GLenum strideName, GLint size, GLint index) {
  void* pointer = NULL;
  glGetPointerv(pointerName, &pointer);
  GLint stride = 0;
  glGetIntegerv(strideName, &stride);
  if (stride == 0) stride = size * (GLint)sizeof(GLfloat);
  return (const GLfloat*)(const void*)((const char*)pointer + (long)index * stride);
}

static void putArrayDraw(GLenum mode, GLsizei count, const GLint* indices, GLint first) {
  GLint size = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &size);
  const int normals = glIsEnabled(GL_NORMAL_ARRAY);
  putOp(Op_glDrawArrays);
  putU32(mode);
  putI32(count);
  putU8((unsigned)size);
  putU8((unsigned)normals);
  for (GLint i = 0; i < count; ++i) {
    const GLint index = indices != NULL ? indices[i] : first + i;
    recorderPut(arrayElement(GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_STRIDE, size, index),
                (size_t)size * sizeof(GLfloat));
  }
  for (GLint i = 0; normals && i < count; ++i) {
    const GLint index = indices != NULL ? indices[i] : first + i;
    recorderPut(arrayElement(GL_NORMAL_ARRAY_POINTER, GL_NORMAL_ARRAY_STRIDE, 3, index),
                3 * sizeof(GLfloat));
  }
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  REAL(glDrawArrays, void, (GLenum, GLint, GLsizei));
  real(mode, first, count);
  if (count > 0 && recorderKeeps(DrawingCall) && arraysUsable())
    putArrayDraw(mode, count, NULL, first);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  REAL(glDrawElements, void, (GLenum, GLsizei, GLenum, const void*));
  real(mode, count, type, indices);
  if (count <= 0 || !recorderKeeps(DrawingCall) || !arraysUsable()) return;
  GLint* gathered = malloc((size_t)count * sizeof *gathered);
  if (gathered == NULL) return;
  for (GLsizei i = 0; i < count; ++i) {
    if (type == GL_UNSIGNED_BYTE)
      gathered[i] = ((const GLubyte*)indices)[i];
    else if (type == GL_UNSIGNED_SHORT)
      gathered[i] = ((const GLushort*)indices)[i];
    else
      gathered[i] = (GLint)((const GLuint*)indices)[i];
  }
  putArrayDraw(mode, count, gathered, 0);
  free(gathered);
}

void glLightfv(GLenum light, GLenum pname, const GLfloat* values) {
  REAL(glLightfv, void, (GLenum, GLenum, const GLfloat*));
  real(light, pname, values);
  if (!recorderKeeps(StateCall)) return;
  unsigned count = 1;
  if (pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR || pname == GL_POSITION) {
    count = 4;
  } else if (pname == GL_SPOT_DIRECTION) {
    count = 3;
  }
  putOp(Op_glLightfv);
  putU32(light);
  putU32(pname);
  putU8(count);
  recorderPut(values, count * sizeof *values);
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
  REAL(glDeleteTextures, void, (GLsizei, const GLuint*));
  if (n > 0 && recorderKeeps(StateCall)) {
    putOp(Op_glDeleteTextures);
    putI32(n);
    recorderPut(textures, (size_t)n * sizeof *textures);
  }
  real(n, textures);
}

/* The bytes an upload reads: whole rows, each padded to the unpack alignment. Only unsigned
 * bytes, in the layouts the game uploads, are sized; any other upload is kept without its
 * image and said. */
static size_t imageBytes(GLsizei width, GLsizei height, GLenum format, GLenum type) {
  size_t channels = 0;
  if (format == GL_RGBA)
    channels = 4;
  else if (format == GL_RGB)
    channels = 3;
  else if (format == GL_LUMINANCE_ALPHA)
    channels = 2;
  else if (format == GL_LUMINANCE || format == GL_ALPHA || format == GL_RED)
    channels = 1;
  GLint rowLength = 0;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
  if (type != GL_UNSIGNED_BYTE || channels == 0 || rowLength != 0 || width <= 0 || height <= 0) {
    fputs(
        "glCallRecorder: a texture upload whose size is not known is kept without its "
        "image\n",
        stderr);
    return 0;
  }
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  const size_t row = (size_t)width * channels;
  const size_t a = (size_t)alignment;
  const size_t stride = (row + a - 1) / a * a;
  return stride * (size_t)(height - 1) + row;
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
  REAL(glTexImage2D, void,
       (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*));
  real(target, level, internalFormat, width, height, border, format, type, pixels);
  if (!recorderKeeps(StateCall)) return;
  const size_t bytes = pixels != NULL ? imageBytes(width, height, format, type) : 0;
  putOp(Op_glTexImage2D);
  putU32(target);
  putI32(level);
  putI32(internalFormat);
  putI32(width);
  putI32(height);
  putI32(border);
  putU32(format);
  putU32(type);
  putU32((GLenum)bytes);
  recorderPut(pixels, bytes);
}
