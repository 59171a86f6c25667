/* The GL calls the game and the engine's core make, listed once. The stand-ins that take GL's
 * place are made from this list: the tests' recorder (tests/support/glRecorder.cpp) and the
 * benchmarks' GL that does nothing (bench/glNull.cpp); so are the same-picture recorder and its
 * replay (bench/glCallRecorder.c, bench/glReplay.c). A call the game starts making is one line
 * here, plus a body by hand where its row says so. C and C++ alike; the game never includes
 * it (it sees engine/gl.h alone), and the lines need GL's types from <GL/gl.h>.
 *
 * Each row is CALL(name, returns, (kind, parameter, ...), standIn, kept):
 *   kind     a plain value's GL type (GLenum, GLint, ...), or what a pointer points at: Vector3,
 *            Vector4, Matrix (3, 4, 16 floats read); Names (texture names read, as many as
 *            another parameter says); FloatsOut, IntsOut, NamesOut (values the call hands back)
 *   standIn  Plain: both stand-ins' bodies are made from the row; Special: the recorder's body is
 *            by hand (it tracks the matrices, or keeps only part of the call), the null GL's is
 *            made; Answers: both bodies are by hand, as the call hands values back
 *   kept     how the same-picture recorder keeps the call (bench/callRecorder.h): State, Drawing,
 *            VertexData, and Begin and End, which mark the inside of glBegin, are made from the
 *            row; ByHand: a pointer to data of a length the row does not give, kept and replayed
 *            by hand; Unkept: not recorded (queries and glGenTextures, as the replay binds the
 *            game's names; freeglut's sphere, whose own GL calls are recorded)
 * A kept call returns nothing: queries are never replayed. The calls the same-picture recorder
 * keeps that only the libraries under the game make are rows alike in bench/glRecording.h. */
#ifndef VORLANE_ENGINE_GL_CALLS_H
#define VORLANE_ENGINE_GL_CALLS_H

/* clang-format off */
#define VORLANE_GL_CALLS(CALL)                                                                     \
  CALL(glBegin,          void, (GLenum, mode),                               Plain,   Begin)       \
  CALL(glEnd,            void, (),                                           Plain,   End)         \
  CALL(glVertex2f,       void, (GLfloat, x, GLfloat, y),                     Plain,   Drawing)     \
  CALL(glVertex3f,       void, (GLfloat, x, GLfloat, y, GLfloat, z),         Plain,   Drawing)     \
  CALL(glVertex3fv,      void, (Vector3, v),                                 Plain,   Drawing)     \
  CALL(glTexCoord2f,     void, (GLfloat, s, GLfloat, t),                     Plain,   VertexData)  \
  CALL(glColor3ub,       void, (GLubyte, r, GLubyte, g, GLubyte, b),         Plain,   VertexData)  \
  CALL(glColor4ub,       void, (GLubyte, r, GLubyte, g, GLubyte, b,                                \
                                GLubyte, a),                                 Plain,   VertexData)  \
  CALL(glClear,          void, (GLbitfield, mask),                           Plain,   Drawing)     \
  CALL(glClearColor,     void, (GLfloat, r, GLfloat, g, GLfloat, b,                                \
                                GLfloat, a),                                 Plain,   State)       \
  CALL(glEnable,         void, (GLenum, cap),                                Plain,   State)       \
  CALL(glDisable,        void, (GLenum, cap),                                Plain,   State)       \
  CALL(glCullFace,       void, (GLenum, mode),                               Plain,   State)       \
  CALL(glPolygonMode,    void, (GLenum, face, GLenum, mode),                 Plain,   State)       \
  CALL(glDepthFunc,      void, (GLenum, func),                               Plain,   State)       \
  CALL(glBlendFunc,      void, (GLenum, source, GLenum, destination),        Plain,   State)       \
  CALL(glLineWidth,      void, (GLfloat, width),                             Plain,   State)       \
  CALL(glViewport,       void, (GLint, x, GLint, y, GLsizei, width,                                \
                                GLsizei, height),                            Plain,   State)       \
  CALL(glPushAttrib,     void, (GLbitfield, mask),                           Plain,   State)       \
  CALL(glPopAttrib,      void, (),                                           Plain,   State)       \
  CALL(glMatrixMode,     void, (GLenum, mode),                               Special, State)       \
  CALL(glLoadIdentity,   void, (),                                           Special, State)       \
  CALL(glPushMatrix,     void, (),                                           Special, State)       \
  CALL(glPopMatrix,      void, (),                                           Special, State)       \
  CALL(glTranslatef,     void, (GLfloat, x, GLfloat, y, GLfloat, z),         Special, State)       \
  CALL(glMultMatrixf,    void, (Matrix, m),                                  Special, State)       \
  CALL(glOrtho,          void, (GLdouble, left, GLdouble, right,                                   \
                                GLdouble, bottom, GLdouble, top,                                   \
                                GLdouble, near, GLdouble, far),              Plain,   State)       \
  CALL(glFrustum,        void, (GLdouble, left, GLdouble, right,                                   \
                                GLdouble, bottom, GLdouble, top,                                   \
                                GLdouble, near, GLdouble, far),              Plain,   State)       \
  CALL(glLightfv,        void, (GLenum, light, GLenum, name,                                       \
                                Vector4, values),                            Plain,   ByHand)      \
  CALL(glTexEnvi,        void, (GLenum, target, GLenum, name, GLint, value), Plain,   State)       \
  CALL(glTexParameteri,  void, (GLenum, target, GLenum, name, GLint, value), Plain,   State)       \
  CALL(glBindTexture,    void, (GLenum, target, GLuint, texture),            Plain,   State)       \
  CALL(glDeleteTextures, void, (GLsizei, count, Names, textures),            Plain,   ByHand)      \
  CALL(glCopyTexImage2D, void, (GLenum, target, GLint, level,                                      \
                                GLenum, internalFormat, GLint, x, GLint, y,                        \
                                GLsizei, width, GLsizei, height,                                   \
                                GLint, border),                              Special, State)       \
  CALL(glGenTextures,    void, (GLsizei, count, NamesOut, textures),         Answers, Unkept)      \
  CALL(glGetFloatv,      void, (GLenum, name, FloatsOut, values),            Answers, Unkept)      \
  CALL(glGetIntegerv,    void, (GLenum, name, IntsOut, values),              Answers, Unkept)      \
  CALL(glutWireSphere,   void, (GLdouble, radius, GLint, slices,                                   \
                                GLint, stacks),                              Plain,   Unkept)
/* clang-format on */

/* The kinds: each one's C type, and its form, which says what a recorder can keep of it, as
 * GLCALL_FORM_kind(PREFIX_, parameter): PREFIX_Value(parameter) for a plain value,
 * PREFIX_Floats(parameter, count) for floats read through a pointer, PREFIX_Opaque(parameter)
 * for data whose length the row does not give, or values handed back. */
#define GLCALL_TYPE_GLenum GLenum
#define GLCALL_TYPE_GLbitfield GLbitfield
#define GLCALL_TYPE_GLint GLint
#define GLCALL_TYPE_GLsizei GLsizei
#define GLCALL_TYPE_GLuint GLuint
#define GLCALL_TYPE_GLubyte GLubyte
#define GLCALL_TYPE_GLfloat GLfloat
#define GLCALL_TYPE_GLdouble GLdouble
#define GLCALL_TYPE_Vector3 const GLfloat*
#define GLCALL_TYPE_Vector4 const GLfloat*
#define GLCALL_TYPE_Matrix const GLfloat*
#define GLCALL_TYPE_Names const GLuint*
#define GLCALL_TYPE_FloatsOut GLfloat*
#define GLCALL_TYPE_IntsOut GLint*
#define GLCALL_TYPE_NamesOut GLuint*

#define GLCALL_FORM_GLenum(F, p) F##Value(p)
#define GLCALL_FORM_GLbitfield(F, p) F##Value(p)
#define GLCALL_FORM_GLint(F, p) F##Value(p)
#define GLCALL_FORM_GLsizei(F, p) F##Value(p)
#define GLCALL_FORM_GLuint(F, p) F##Value(p)
#define GLCALL_FORM_GLubyte(F, p) F##Value(p)
#define GLCALL_FORM_GLfloat(F, p) F##Value(p)
#define GLCALL_FORM_GLdouble(F, p) F##Value(p)
#define GLCALL_FORM_Vector3(F, p) F##Floats(p, 3)
#define GLCALL_FORM_Vector4(F, p) F##Floats(p, 4)
#define GLCALL_FORM_Matrix(F, p) F##Floats(p, 16)
#define GLCALL_FORM_Names(F, p) F##Opaque(p)
#define GLCALL_FORM_FloatsOut(F, p) F##Opaque(p)
#define GLCALL_FORM_IntsOut(F, p) F##Opaque(p)
#define GLCALL_FORM_NamesOut(F, p) F##Opaque(p)

/* A row's parameters, (kind, parameter, ...), written out in the ways a definition needs:
 *   GLCALL_PARAMETERS(params)  GLenum face, GLenum mode   (void when there are none)
 *   GLCALL_TYPES(params)       GLenum, GLenum             (void when there are none)
 *   GLCALL_ARGUMENTS(params)   face, mode
 *   GLCALL_EACH(F, params)     F(GLenum, face) F(GLenum, mode)
 * Up to nine parameters. */
#define GLCALL_PARAMETERS(params) GLCALL_MAP(GLCALL_DECLARED, GLCALL_COMMA, void, params)
#define GLCALL_TYPES(params) GLCALL_MAP(GLCALL_TYPE, GLCALL_COMMA, void, params)
#define GLCALL_ARGUMENTS(params) GLCALL_MAP(GLCALL_NAME, GLCALL_COMMA, , params)
#define GLCALL_EACH(F, params) GLCALL_MAP(F, GLCALL_NOTHING, , params)

#define GLCALL_DECLARED(kind, p) GLCALL_TYPE_##kind p
#define GLCALL_TYPE(kind, p) GLCALL_TYPE_##kind
#define GLCALL_NAME(kind, p) p
#define GLCALL_COMMA() ,
#define GLCALL_NOTHING()

/* How many (kind, parameter) pairs: "()" reads as one empty argument, so odd counts but one
 * are rows gone wrong, and land on GLCALL_MAP_odd, which is not defined. */
#define GLCALL_COUNT(...)                                                                          \
  GLCALL_COUNT_(__VA_ARGS__, 9, odd, 8, odd, 7, odd, 6, odd, 5, odd, 4, odd, 3, odd, 2, odd, 1, 0, \
                end)
#define GLCALL_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, \
                      a18, n, ...)                                                                \
  n
#define GLCALL_UNPACK(...) __VA_ARGS__
#define GLCALL_MAP(F, SEP, NONE, params) \
  GLCALL_MAP_N(GLCALL_COUNT params, F, SEP, NONE, GLCALL_UNPACK params)
#define GLCALL_MAP_N(n, ...) GLCALL_MAP_N_(n, __VA_ARGS__)
#define GLCALL_MAP_N_(n, ...) GLCALL_MAP_##n(__VA_ARGS__)
#define GLCALL_MAP_0(F, SEP, NONE, empty) NONE
#define GLCALL_MAP_1(F, SEP, NONE, k, p) F(k, p)
#define GLCALL_MAP_2(F, SEP, NONE, k, p, ...) F(k, p) SEP() GLCALL_MAP_1(F, SEP, NONE, __VA_ARGS__)
#define GLCALL_MAP_3(F, SEP, NONE, k, p, ...) F(k, p) SEP() GLCALL_MAP_2(F, SEP, NONE, __VA_ARGS__)
#define GLCALL_MAP_4(F, SEP, NONE, k, p, ...) F(k, p) SEP() GLCALL_MAP_3(F, SEP, NONE, __VA_ARGS__)
#define GLCALL_MAP_5(F, SEP, NONE, k, p, ...) F(k, p) SEP() GLCALL_MAP_4(F, SEP, NONE, __VA_ARGS__)
#define GLCALL_MAP_6(F, SEP, NONE, k, p, ...) F(k, p) SEP() GLCALL_MAP_5(F, SEP, NONE, __VA_ARGS__)
#define GLCALL_MAP_7(F, SEP, NONE, k, p, ...) F(k, p) SEP() GLCALL_MAP_6(F, SEP, NONE, __VA_ARGS__)
#define GLCALL_MAP_8(F, SEP, NONE, k, p, ...) F(k, p) SEP() GLCALL_MAP_7(F, SEP, NONE, __VA_ARGS__)
#define GLCALL_MAP_9(F, SEP, NONE, k, p, ...) F(k, p) SEP() GLCALL_MAP_8(F, SEP, NONE, __VA_ARGS__)

#endif
