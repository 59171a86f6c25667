/* The form of a recording of GL and sound calls, written by glCallRecorder.c and
 * soundCallRecorder.c, and read by glReplay.c.
 * A recording is the magic word, then calls, each one byte naming the call and then its
 * arguments in their own types and byte order (the machine's: a recording is made and
 * replayed on one machine). Data passed by pointer follows in place: a length word and the
 * bytes for texture images, the values themselves for matrices and lights, and the vertices
 * (and normals) a draw from arrays used, gathered in the order it used them.
 *
 * The calls before OpFrames set up what the recorded frames start from: every texture upload
 * and state change of the run so far, without its drawing. After it come the recorded frames,
 * each ending with OpSwap. */
#ifndef VORLANE_BENCH_GL_RECORDING_H
#define VORLANE_BENCH_GL_RECORDING_H

#define GL_RECORDING_MAGIC "VGLREC1\n"

enum GlRecordingOp {
  OpFrames = 1, /* the set-up ends, the frames begin */
  OpSwap,       /* a frame ends */
  OpBegin,      /* u32 mode */
  OpEnd,
  OpVertex2f,    /* f32 x, y */
  OpVertex3f,    /* f32 x, y, z */
  OpVertex2i,    /* i32 x, y */
  OpTexCoord2f,  /* f32 s, t */
  OpColor3ub,    /* u8 r, g, b */
  OpColor4ub,    /* u8 r, g, b, a */
  OpColor4f,     /* f32 r, g, b, a */
  OpRasterPos2i, /* i32 x, y */
  OpDrawArrays,  /* u32 mode, i32 count, u8 size, u8 normals, f32 vertices[], normals[] */
  OpClear,       /* u32 mask */
  OpClearColor,  /* f32 r, g, b, a */
  OpEnable,      /* u32 cap */
  OpDisable,     /* u32 cap */
  OpBlendFunc,   /* u32 source, destination */
  OpCullFace,    /* u32 face */
  OpDepthFunc,   /* u32 function */
  OpPolygonMode, /* u32 face, mode */
  OpLineWidth,   /* f32 width */
  OpViewport,    /* i32 x, y, width, height */
  OpDrawBuffer,  /* u32 buffer */
  OpPushAttrib,  /* u32 mask */
  OpPopAttrib,
  OpMatrixMode, /* u32 mode */
  OpLoadIdentity,
  OpPushMatrix,
  OpPopMatrix,
  OpLoadMatrixf,    /* f32 m[16] */
  OpMultMatrixf,    /* f32 m[16] */
  OpTranslatef,     /* f32 x, y, z */
  OpOrtho,          /* f64 left, right, bottom, top, near, far */
  OpFrustum,        /* f64 left, right, bottom, top, near, far */
  OpLightfv,        /* u32 light, pname, u8 count, f32 values[count] */
  OpBindTexture,    /* u32 target, texture */
  OpDeleteTextures, /* i32 n, u32 textures[n] */
  OpTexParameteri,  /* u32 target, pname, i32 value */
  OpTexEnvi,        /* u32 target, pname, i32 value */
  OpPixelStorei,    /* u32 pname, i32 value */
  OpTexImage2D,     /* u32 target, i32 level, internal format, width, height, border,
                       u32 format, type, u32 bytes, u8 image[bytes] (0 bytes: no image) */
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
