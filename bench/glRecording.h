/* The form of a recording of GL and sound calls, written by glCallRecorder.c and
 * soundCallRecorder.c, and read by glReplay.c.
 * A recording is the magic word, then calls, each one byte naming the call and then its
 * arguments in their own types and byte order (the machine's: a recording is made and
 * replayed on one machine, by one build). Data passed by pointer follows in place: the values
 * themselves where the row of the call says how many (a vertex, a colour, a matrix), and for the
 * calls kept by hand:
 *   glLightfv         u32 light, pname, u8 count, f32 values[count]
 *   glDeleteTextures  i32 n, u32 textures[n]
 *   glTexImage2D      its values as passed, then u32 bytes, u8 image[bytes] (0 bytes: no image)
 *   glDrawArrays      u32 mode, i32 count, u8 size, u8 normals, f32 vertices[], normals[]: the
 *                     vertices (and normals) a draw from arrays used, gathered in its order
 *
 * The calls before OpFrames set up what the recorded frames start from: every texture upload
 * and state change of the run so far, without its drawing. After it come the recorded frames,
 * each ending with OpSwap. */
#ifndef VORLANE_BENCH_GL_RECORDING_H
#define VORLANE_BENCH_GL_RECORDING_H

#include "engine/glCalls.h"

#define GL_RECORDING_MAGIC "VGLREC2\n"

/* The calls the game does not make but the libraries under it do while it runs: the platform's
 * texture uploads, and what freeglut draws its sphere and its window with. In the rows' shape of
 * engine/glCalls.h; Library in the stand-in column, as the stand-ins have no such calls.
 * glDrawElements is recorded too, by hand, as the draw from arrays it amounts to. */
/* clang-format off */
#define GL_LIBRARY_CALLS(CALL)                                                                     \
  CALL(glVertex2i,       void, (GLint, x, GLint, y),                         Library, Drawing)     \
  CALL(glColor4f,        void, (GLfloat, r, GLfloat, g, GLfloat, b,                                \
                                GLfloat, a),                                 Library, VertexData)  \
  CALL(glColor4fv,       void, (Vector4, v),                                 Library, VertexData)  \
  CALL(glRasterPos2i,    void, (GLint, x, GLint, y),                         Library, State)       \
  CALL(glDrawBuffer,     void, (GLenum, buffer),                             Library, State)       \
  CALL(glLoadMatrixf,    void, (Matrix, m),                                  Library, State)       \
  CALL(glPixelStorei,    void, (GLenum, name, GLint, value),                 Library, State)       \
  CALL(glTexParameterf,  void, (GLenum, target, GLenum, name, GLfloat, value), Library, State)     \
  CALL(glDrawArrays,     void, (GLenum, mode, GLint, first, GLsizei, count), Library, ByHand)      \
  CALL(glTexImage2D,     void, (GLenum, target, GLint, level,                                      \
                                GLint, internalFormat, GLsizei, width,                             \
                                GLsizei, height, GLint, border,                                    \
                                GLenum, format, GLenum, type,                                      \
                                Pixels, pixels),                             Library, ByHand)
/* clang-format on */
#define GLCALL_TYPE_Pixels const void*
#define GLCALL_FORM_Pixels(F, p) F##Opaque(p)

/* Every call recorded, the game's and the libraries'. */
#define GL_RECORDED_CALLS(CALL) VORLANE_GL_CALLS(CALL) GL_LIBRARY_CALLS(CALL)

/* A row by its kept column: MADE(kind, name, params) for the calls the recorder and the replay
 * make from the row, kind being the call's RecordedKind (callRecorder.h); HAND(name) for those
 * they write by hand; nothing for the calls not recorded. */
#define GL_RECORDING_State(MADE, HAND, name, params) MADE(StateCall, name, params)
#define GL_RECORDING_Drawing(MADE, HAND, name, params) MADE(DrawingCall, name, params)
#define GL_RECORDING_VertexData(MADE, HAND, name, params) MADE(VertexDataCall, name, params)
#define GL_RECORDING_Begin(MADE, HAND, name, params) MADE(BeginCall, name, params)
#define GL_RECORDING_End(MADE, HAND, name, params) MADE(EndCall, name, params)
#define GL_RECORDING_ByHand(MADE, HAND, name, params) HAND(name)
#define GL_RECORDING_Unkept(MADE, HAND, name, params)

/* Each recorded GL call's op is Op_ and its name. */
#define GL_RECORDING_OP(name, returns, params, standIn, kept) \
  GL_RECORDING_##kept(GL_RECORDING_MADE_OP, GL_RECORDING_HAND_OP, name, params)
#define GL_RECORDING_MADE_OP(kind, name, params) Op_##name,
#define GL_RECORDING_HAND_OP(name) Op_##name,

enum GlRecordingOp {
  OpFrames = 1, /* the set-up ends, the frames begin */
  OpSwap,       /* a frame ends */
  GL_RECORDED_CALLS(GL_RECORDING_OP)
  /* SDL's set-up and the sounds (soundCallRecorder.c). A sound is named by the number of its
   * load, from 0, whether or not the load worked. */
  OpSdlSetHint,    /* u8 priority (255: SDL_SetHint), u32 bytes, name, u32 bytes, value */
  OpSdlInit,       /* u32 subsystems */
  OpSdlQuit,       /* u32 subsystems */
  OpSdlPollEvents, /* events taken until none is left */
  OpMixOpen,       /* i32 rate, u32 format, i32 channels, i32 samples, i32 allowed changes */
  OpMixClose,
  OpMixAllocate,    /* i32 channels */
  OpMixReserve,     /* i32 channels */
  OpMixGroup,       /* i32 from, to, tag */
  OpMixLoad,        /* u32 bytes, u8 file[bytes]: a WAV from memory */
  OpMixFree,        /* u32 sound */
  OpMixChunkVolume, /* u32 sound, i32 volume */
  OpMixVolume,      /* i32 channel, volume */
  OpMixPlay,        /* i32 channel, u32 sound, i32 loops, ticks */
  OpMixHalt,        /* i32 channel */
  OpMixPause,       /* i32 channel */
  OpMixResume       /* i32 channel */
};

#endif
