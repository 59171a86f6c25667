#include "support/glRecorder.h"

#include <GL/gl.h>

#include <array>
#include <initializer_list>

namespace glrec {

namespace {

using Matrix = std::array<double, 16>;  // column-major

constexpr Matrix Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Recorder {
  std::vector<Call> calls;
  std::vector<Matrix> modelView{Identity};
  std::vector<Matrix> projection{Identity};
  GLenum mode = GL_MODELVIEW;
  bool recording = true;
  float lineWidthRange[2] = {1.0f, 64.0f};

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
      for (size_t k = 0; k < 4; ++k) sum += a[i + 4 * k] * b[k + 4 * j];
      out[i + 4 * j] = sum;
    }
  }
  return out;
}

void record(const char* name, std::initializer_list<double> args) {
  Recorder& r = recorder();
  if (!r.recording) return;
  Call call{name, args, {}};
  const Matrix& m = r.modelView.back();
  call.at[0] = m[12];
  call.at[1] = m[13];
  call.at[2] = m[14];
  r.calls.push_back(call);
}

void multiplyCurrent(const Matrix& m) {
  Matrix& top = recorder().stack().back();
  top = multiply(top, m);
}

}  // namespace

const std::vector<Call>& calls() { return recorder().calls; }

void clear() { recorder() = Recorder{}; }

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

extern "C" {

void glBegin(GLenum mode) { record("glBegin", {static_cast<double>(mode)}); }
void glEnd() { record("glEnd", {}); }
void glEnable(GLenum cap) { record("glEnable", {static_cast<double>(cap)}); }
void glDisable(GLenum cap) { record("glDisable", {static_cast<double>(cap)}); }
void glCullFace(GLenum mode) { record("glCullFace", {static_cast<double>(mode)}); }
void glPolygonMode(GLenum face, GLenum mode) {
  record("glPolygonMode", {static_cast<double>(face), static_cast<double>(mode)});
}
void glDepthFunc(GLenum func) { record("glDepthFunc", {static_cast<double>(func)}); }
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  record("glViewport", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                        static_cast<double>(h)});
}
void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  record("glClearColor", {r, g, b, a});
}
void glLineWidth(GLfloat width) { record("glLineWidth", {width}); }
// Only the line width range is asked for; anything else reads as zeros.
void glGetFloatv(GLenum name, GLfloat* values) {
  record("glGetFloatv", {static_cast<double>(name)});
  const bool range = name == GL_ALIASED_LINE_WIDTH_RANGE;
  values[0] = range ? glrec::recorder().lineWidthRange[0] : 0.0f;
  values[1] = range ? glrec::recorder().lineWidthRange[1] : 0.0f;
}
void glClear(GLbitfield mask) { record("glClear", {static_cast<double>(mask)}); }
void glLightfv(GLenum light, GLenum name, const GLfloat* v) {
  record("glLightfv",
         {static_cast<double>(light), static_cast<double>(name), v[0], v[1], v[2], v[3]});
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
  if (stack.size() > 1) stack.pop_back();
  record("glPopMatrix", {});
}
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  record("glOrtho", {l, r, b, t, n, f});
}
void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  record("glFrustum", {l, r, b, t, n, f});
}
void glMultMatrixf(const GLfloat* m) {
  glrec::Matrix matrix;
  for (int i = 0; i < 16; ++i) matrix[static_cast<size_t>(i)] = m[i];
  record("glMultMatrixf", {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11],
                           m[12], m[13], m[14], m[15]});
  glrec::multiplyCurrent(matrix);
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  glrec::Matrix matrix = glrec::Identity;
  matrix[12] = x;
  matrix[13] = y;
  matrix[14] = z;
  glrec::multiplyCurrent(matrix);
  record("glTranslatef", {x, y, z});
}
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) {
  record("glColor3ub", {static_cast<double>(r), static_cast<double>(g), static_cast<double>(b)});
}
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
  record("glColor4ub", {static_cast<double>(r), static_cast<double>(g), static_cast<double>(b),
                        static_cast<double>(a)});
}
void glVertex2f(GLfloat x, GLfloat y) { record("glVertex2f", {x, y}); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { record("glVertex3f", {x, y, z}); }
void glVertex3fv(const GLfloat* v) { record("glVertex3fv", {v[0], v[1], v[2]}); }
void glTexCoord2f(GLfloat s, GLfloat t) { record("glTexCoord2f", {s, t}); }
void glTexEnvi(GLenum target, GLenum name, GLint value) {
  record("glTexEnvi",
         {static_cast<double>(target), static_cast<double>(name), static_cast<double>(value)});
}
void glBlendFunc(GLenum s, GLenum d) {
  record("glBlendFunc", {static_cast<double>(s), static_cast<double>(d)});
}
// The paused picture's texture: a name handed out, the copy and its settings recorded.
void glGetIntegerv(GLenum name, GLint* values) {
  record("glGetIntegerv", {static_cast<double>(name)});
  if (values != nullptr) *values = 0;
}
void glGenTextures(GLsizei count, GLuint* names) {
  static GLuint next = 0;
  record("glGenTextures", {static_cast<double>(count)});
  for (GLsizei i = 0; i < count; ++i) names[i] = ++next;
}
void glDeleteTextures(GLsizei count, const GLuint*) {
  record("glDeleteTextures", {static_cast<double>(count)});
}
void glBindTexture(GLenum target, GLuint texture) {
  record("glBindTexture", {static_cast<double>(target), static_cast<double>(texture)});
}
void glTexParameteri(GLenum target, GLenum name, GLint value) {
  record("glTexParameteri",
         {static_cast<double>(target), static_cast<double>(name), static_cast<double>(value)});
}
void glCopyTexImage2D(GLenum, GLint, GLenum, GLint x, GLint y, GLsizei width, GLsizei height,
                      GLint) {
  record("glCopyTexImage2D", {static_cast<double>(x), static_cast<double>(y),
                              static_cast<double>(width), static_cast<double>(height)});
}
void glPushAttrib(GLbitfield mask) { record("glPushAttrib", {static_cast<double>(mask)}); }
void glPopAttrib() { record("glPopAttrib", {}); }
void glutWireSphere(double radius, GLint slices, GLint stacks) {
  record("glutWireSphere", {radius, static_cast<double>(slices), static_cast<double>(stacks)});
}

}  // extern "C"
