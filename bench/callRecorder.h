/* What the recorder's two halves share: glCallRecorder.c, which records the GL calls and ends
 * the frames, and soundCallRecorder.c, which records the calls that set up SDL and play the
 * sounds. Both pass each call on to the real one and then, if it is kept, write it in the form
 * of glRecording.h. */
#ifndef VORLANE_BENCH_CALL_RECORDER_H
#define VORLANE_BENCH_CALL_RECORDER_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "glRecording.h"

/* Which calls a recording keeps: before the recorded frames, state calls only (and vertex data
 * outside glBegin); in them, every call. glBegin and glEnd are drawing that opens and closes the
 * stretch in which vertex data is drawing too. */
enum RecordedKind { StateCall, DrawingCall, VertexDataCall, BeginCall, EndCall };

/* Whether a call of this kind is written now: there is a recording, and the frame is one. */
int recorderKeeps(enum RecordedKind kind);
void recorderPut(const void* bytes, size_t size);
/* The next library's function of that name; aborts when there is none. */
void* recorderLookUp(const char* name);

/* dlsym hands back a function as an object pointer; POSIX makes this copy well defined. */
#define REAL(name, result, params)       \
  static result(*real) params;           \
  if (real == NULL) {                    \
    void* found = recorderLookUp(#name); \
    memcpy(&real, &found, sizeof real);  \
  }

static inline void putOp(enum GlRecordingOp op) {
  uint8_t byte = (uint8_t)op;
  recorderPut(&byte, 1);
}
static inline void putU8(unsigned value) {
  uint8_t byte = (uint8_t)value;
  recorderPut(&byte, 1);
}
static inline void putU32(uint32_t value) { recorderPut(&value, sizeof value); }
static inline void putI32(int32_t value) { recorderPut(&value, sizeof value); }

#endif
