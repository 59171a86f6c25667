/*
 * Defines the GL functions themselves, so that code linked with them reaches a recorder instead of
 * a driver. Calls listed in engine/glCalls.h get generated wrappers, while those that change
 * matrices or must hand back values are written out by hand. Both kinds go through keep(), which
 * stamps the call with the current model-view position. The matrix functions also update the
 * stacks, and whether they do so before or after recording decides which position their own call
 * carries.
 */
#include "support/glRecorder.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/glCalls.h"

namespace glrec {

namespace {

using Matrix = std::array<double, 16>;  // column-major

// Being column-major, a matrix has its translation in elements 12, 13 and 14.
constexpr Matrix Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Recorder {
  std::vector<Call> calls;
  // Each stack starts with one matrix and glPopMatrix leaves the last in place, so back() is
  // always valid.
  std::vector<Matrix> modelView{Identity};
  std::vector<Matrix> projection{Identity};
  GLenum mode = GL_MODELVIEW;
  bool recording = true;
  float lineWidthRange[2] = {1.0f, 64.0f};

  // Any mode other than GL_PROJECTION works on the model-view stack.
  std::vector<Matrix>& stack() { return mode == GL_PROJECTION ? projection : modelView; }
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix out{};
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j) {
      double sum = 0;
      // Row i of a times column j of b, where element (row, column) sits at row + 4 * column.
      for (size_t k = 0; k < 4; ++k) sum += a[i + 4 * k] * b[k + 4 * j];
      out[i + 4 * j] = sum;
    }
  }
  return out;
}

// The call kept, its arguments still to come; null when calls are not being kept.
Call* keep(const char* name) {
  // The position comes from the model-view stack even while the projection is the current one. The
  // pointer returned is good only until the next call is kept, as the vector may move its elements
  // when it grows.
  Recorder& r = recorder();
  if (!r.recording) return nullptr;
  Call& call = r.calls.emplace_back();
  call.name = name;
  const Matrix& m = r.modelView.back();
  call.at[0] = m[12];
  call.at[1] = m[13];
  call.at[2] = m[14];
  return &call;
}

void record(const char* name, std::initializer_list<double> args) {
  if (Call* call = keep(name)) call->args = args;
}

void multiplyCurrent(const Matrix& m) {
  // The new matrix goes on the right, as in GL, so it acts within the transforms already there: a
  // translation by 10 and then one by 5 in x put the origin at 15.
  Matrix& top = recorder().stack().back();
  top = multiply(top, m);
}

}  // namespace

const std::vector<Call>& calls() { return recorder().calls; }

// Also puts both stacks back to a single identity, the mode to model-view and recording to on.
void clear() { recorder() = Recorder{}; }

// The matrices are still tracked while recording is off, so positions are right once it resumes.
void setRecording(bool on) { recorder().recording = on; }

void setLineWidthRange(float low, float high) {
  recorder().lineWidthRange[0] = low;
  recorder().lineWidthRange[1] = high;
}

std::vector<Call> named(const std::string& name) {
  std::vector<Call> out;
  for (const Call& call : recorder().calls) {
    if (call.name == name) out.push_back(call);
  }
  return out;
}

size_t count(const std::string& name) { return named(name).size(); }

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const Call& call : recorder().calls) out.push_back(call.name);
  return out;
}

}  // namespace glrec

using glrec::record;

// The rows of engine/glCalls.h made into wrappers: every plain value as an argument, and the
// values a pointer reads; the Special and Answers rows are written out below.
#define GLREC_CALL(name, returns, params, standIn, kept) GLREC_##standIn(name, returns, params)
// The name is turned into text for the log. returns() gives a zero value of the return type, and
// is also valid when that type is void.
#define GLREC_Plain(name, returns, params)  \
  returns name(GLCALL_PARAMETERS(params)) { \
    glrec::Call* call = glrec::keep(#name); \
    if (call != nullptr) {                  \
      GLCALL_EACH(GLREC_ARGUMENT, params)   \
    }                                       \
    return returns();                       \
  }
#define GLREC_Special(name, returns, params)
#define GLREC_Answers(name, returns, params)
#define GLREC_ARGUMENT(kind, p) GLCALL_FORM_##kind(GLREC_ARGUMENT_, p)
#define GLREC_ARGUMENT_Value(p) call->args.push_back(static_cast<double>(p));
// Adds the values pointed at, not the pointer, since the caller may reuse the array after the
// call: a count of 4 adds four arguments.
#define GLREC_ARGUMENT_Floats(p, count) call->args.insert(call->args.end(), (p), (p) + (count));
#define GLREC_ARGUMENT_Opaque(p) static_cast<void>(p);

extern "C" {

// Expands to one function for each Plain row, and to nothing for Special and Answers rows, which
// would otherwise be defined twice.
VORLANE_GL_CALLS(GLREC_CALL)

// Only the line width range is asked for; anything else reads as zeros.
void glGetFloatv(GLenum name, GLfloat* values) {
  record("glGetFloatv", {static_cast<double>(name)});
  const bool range = name == GL_ALIASED_LINE_WIDTH_RANGE;
  // Two floats are written whatever the name, so the caller's array must have room for both.
  values[0] = range ? glrec::recorder().lineWidthRange[0] : 0.0f;
  values[1] = range ? glrec::recorder().lineWidthRange[1] : 0.0f;
}
void glMatrixMode(GLenum mode) {
  glrec::recorder().mode = mode;
  record("glMatrixMode", {static_cast<double>(mode)});
}
void glLoadIdentity() {
  glrec::recorder().stack().back() = glrec::Identity;
  record("glLoadIdentity", {});
}
void glPushMatrix() {
  auto& stack = glrec::recorder().stack();
  stack.push_back(stack.back());
  record("glPushMatrix", {});
}
void glPopMatrix() {
  auto& stack = glrec::recorder().stack();
  // A pop too many is ignored but still recorded, so a test can compare the counts of pushes and
  // pops.
  if (stack.size() > 1) stack.pop_back();
  record("glPopMatrix", {});
}
void glMultMatrixf(const GLfloat* m) {
  glrec::Matrix matrix;
  for (int i = 0; i < 16; ++i) matrix[static_cast<size_t>(i)] = m[i];
  record("glMultMatrixf", {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11],
                           m[12], m[13], m[14], m[15]});
  // Multiplied after recording, so this call's own position is the one before the matrix applies.
  glrec::multiplyCurrent(matrix);
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  glrec::Matrix matrix = glrec::Identity;
  matrix[12] = x;
  matrix[13] = y;
  matrix[14] = z;
  // Multiplied before recording, so with model-view current the recorded position already includes
  // the move: from the origin, a translation by (3, 4, 0) is kept at (3, 4, 0).
  glrec::multiplyCurrent(matrix);
  record("glTranslatef", {x, y, z});
}
// The paused picture's texture: a name handed out, the copy and its settings recorded.
void glGetIntegerv(GLenum name, GLint* values) {
  record("glGetIntegerv", {static_cast<double>(name)});
  if (values != nullptr) *values = 0;
}
void glGenTextures(GLsizei count, GLuint* names) {
  // The counter lies outside the recorder, so clear() does not restart it and names are not handed
  // out twice. The first is 1, as GL keeps 0 for the default texture.
  static GLuint next = 0;
  record("glGenTextures", {static_cast<double>(count)});
  for (GLsizei i = 0; i < count; ++i) names[i] = ++next;
}
void glCopyTexImage2D(GLenum, GLint, GLenum, GLint x, GLint y, GLsizei width, GLsizei height,
                      GLint) {
  record("glCopyTexImage2D", {static_cast<double>(x), static_cast<double>(y),
                              static_cast<double>(width), static_cast<double>(height)});
}

// The platform's images (engine/platform/images.cpp), for the tests that link it: each level
// handed over, with its first texel (RGBA from the most significant byte down) to tell which
// picture it was.
void glTexImage2D(GLenum, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
  const auto* texel = static_cast<const unsigned char*>(pixels);
  // No pixels gives -1, which no texel can. The bytes 255, 0, 0, 255 give 4278190335, which a
  // double holds exactly. The unsigned casts keep a high first byte from being shifted into a sign
  // bit.
  const double first = texel == nullptr ? -1.0
                                        : static_cast<double>((uint32_t{texel[0]} << 24) |
                                                              (uint32_t{texel[1]} << 16) |
                                                              (uint32_t{texel[2]} << 8) | texel[3]);
  record("glTexImage2D",
         {static_cast<double>(level), static_cast<double>(width), static_cast<double>(height),
          static_cast<double>(internalFormat), static_cast<double>(border),
          static_cast<double>(format), static_cast<double>(type), first});
}

void glTexParameterf(GLenum target, GLenum name, GLfloat value) {
  record("glTexParameterf", {static_cast<double>(target), static_cast<double>(name), value});
}

}  // extern "C"
