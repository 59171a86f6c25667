// The GL calls the game and the engine make (engine/glCalls.h), for the browser: fixed-function
// GL 1.x on WebGL 1. These are the real GL names, defined here in C++, so they take the place
// of emscripten's own; the calls WebGL has as they are (glTexImage2D, glGenTextures, ...) stay
// emscripten's, and what is shadowed here still behaves for them.
//
// Between glBegin and glEnd the vertices are kept; glEnd transforms them on the CPU, with the
// arithmetic of the desktop's Mesa, culls and splits polygons as Mesa's draw module does, and
// draws the batch at once: filled triangles by WebGL, lines and points by glRaster.cpp's rules.
#include <GL/gl.h>
#include <emscripten/html5.h>
#include <webgl/webgl1.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "engine/platform.h"
#include "engine/platform/web/gl/glState.h"

namespace engine::web::gl {
namespace {

constexpr size_t MaxMatrixDepth = 32;  // Mesa's, for each stack
constexpr size_t MaxAttribDepth = 16;
// The widest line Mesa's llvmpipe draws, and so what glGetFloatv says.
constexpr GLfloat MaxLineWidth = 255.0f;
// Lines are clipped to this many times the view volume across, far enough out for any line a
// picture shows and near enough for the fixed point of glRaster.cpp.
constexpr GLfloat GuardBand = 4096.0f;

Attributes state;
bool viewportSet = false;  // GL's first viewport is the first context's size
std::vector<Matrix> modelview{Identity};
std::vector<Matrix> projection{Identity};
std::vector<Matrix> textureMatrix{Identity};  // kept, though nothing draws with it
struct Saved {
  GLbitfield mask;
  Attributes attributes;
};
std::vector<Saved> attribStack;

// The primitive being built, and the batch being drawn.
struct Input {
  GLfloat x, y, z;
  std::array<GLubyte, 4> colour;
  std::array<GLfloat, 2> texCoord;
};
bool building = false;
GLenum buildingMode = GL_POINTS;
std::vector<Input> inputs;
std::vector<Vertex> vertices;
std::vector<DrawVertex> batch;

std::vector<Matrix>& currentStack() {
  switch (state.matrixMode) {
    case GL_PROJECTION:
      return projection;
    case GL_TEXTURE:
      return textureMatrix;
    default:
      return modelview;
  }
}
Matrix& top() { return currentStack().back(); }
void multiplyTop(const Matrix& m) { top() = multiply(top(), m); }

// The framebuffer and the viewport as llvmpipe sees them, for this draw.
struct Frame {
  Target target;
  Matrix mvp;
};

Frame frameNow() {
  Frame f;
  draw::framebufferSize(&f.target.width, &f.target.height);
  Target& t = f.target;
  const GLfloat halfWidth = 0.5f * static_cast<GLfloat>(state.viewport[2]);
  const GLfloat halfHeight = 0.5f * static_cast<GLfloat>(state.viewport[3]);
  // Mesa's viewport transform, then flipped for a window whose rows run top down.
  t.scaleX = halfWidth;
  t.translateX = halfWidth + static_cast<GLfloat>(state.viewport[0]);
  t.scaleY = -halfHeight;
  t.translateY =
      static_cast<GLfloat>(t.height) - (halfHeight + static_cast<GLfloat>(state.viewport[1]));
  // llvmpipe draws a picture with no depth buffer within the viewport only.
  const GLfloat x0 = t.translateX - t.scaleX;
  const GLfloat y0 = t.translateY - halfHeight;
  t.left = std::max(0, static_cast<int>(x0 + 0.499f));
  t.right = std::min(t.width - 1, static_cast<int>(t.scaleX * 2.0f + x0 - 0.501f));
  t.top = std::max(0, static_cast<int>(y0 + 0.499f));
  t.bottom = std::min(t.height - 1, static_cast<int>(halfHeight * 2.0f + y0 - 0.501f));
  f.mvp = multiply(projection.back(), modelview.back());
  return f;
}

// Clip coordinates to window coordinates, as Mesa's draw module does: its viewport mapping is a
// fused multiply-add (llvm.fmuladd, fused on the CPUs that have one, which are the desktops of
// the last decade), and its window positions to the last bit decide which pixels a line's ends
// take.
void toWindow(Vertex& v, const Target& t) {
  const GLfloat w = 1.0f / v.clip[3];
  v.windowX = std::fma(v.clip[0] * w, t.scaleX, t.translateX);
  v.windowY = std::fma(v.clip[1] * w, t.scaleY, t.translateY);
  v.depth = v.clip[2] * w;
}

Vertex transform(const Input& in, const Frame& f) {
  Vertex v;
  const Matrix& m = f.mvp;
  // Mesa's fixed-function vertex program: a multiply, then adds of each column in turn.
  for (int i = 0; i < 4; ++i) {
    v.clip[static_cast<size_t>(i)] =
        in.x * m[static_cast<size_t>(i)] + in.y * m[static_cast<size_t>(4 + i)] +
        in.z * m[static_cast<size_t>(8 + i)] + m[static_cast<size_t>(12 + i)];
  }
  toWindow(v, f.target);
  v.colour = in.colour;
  v.texCoord = in.texCoord;
  return v;
}

Vertex interpolate(const Vertex& a, const Vertex& b, GLfloat t, const Target& target) {
  Vertex v;
  for (size_t i = 0; i < 4; ++i) v.clip[i] = a.clip[i] + t * (b.clip[i] - a.clip[i]);
  for (size_t i = 0; i < 4; ++i) {
    v.colour[i] = static_cast<GLubyte>(std::lround(a.colour[i] + t * (b.colour[i] - a.colour[i])));
  }
  for (size_t i = 0; i < 2; ++i)
    v.texCoord[i] = a.texCoord[i] + t * (b.texCoord[i] - a.texCoord[i]);
  toWindow(v, target);
  return v;
}

int lineWidthInPixels() {
  // Aliased lines are as wide as the width rounded to a whole pixel (llvmpipe's rounding).
  const GLfloat width = std::clamp(state.lineWidth, 1.0f, MaxLineWidth);
  return static_cast<int>(width + 0.5f);
}

// The planes primitives are clipped to, as dot(plane, clip) >= 0: the near and far planes, and
// a guard band far outside the picture across (llvmpipe takes what lies beyond the viewport).
constexpr GLfloat ClipPlanes[6][4] = {{0, 0, 1, 1},         {0, 0, -1, 1},
                                      {1, 0, 0, GuardBand}, {-1, 0, 0, GuardBand},
                                      {0, 1, 0, GuardBand}, {0, -1, 0, GuardBand}};

GLfloat distance(const GLfloat* plane, const Vertex& v) {
  return plane[0] * v.clip[0] + plane[1] * v.clip[1] + plane[2] * v.clip[2] + plane[3] * v.clip[3];
}

bool inside(const Vertex& v) {
  for (const auto& p : ClipPlanes) {
    if (distance(p, v) < 0) return false;
  }
  return true;
}

void line(const Vertex& a, const Vertex& b, const Frame& f) {
  Vertex from = a, to = b;
  for (const auto& p : ClipPlanes) {
    const GLfloat d0 = distance(p, from), d1 = distance(p, to);
    if (d0 < 0 && d1 < 0) return;
    if (d0 < 0) {
      from = interpolate(from, to, d0 / (d0 - d1), f.target);
    } else if (d1 < 0) {
      to = interpolate(to, from, d1 / (d1 - d0), f.target);
    }
  }
  rasteriseLine(from, to, lineWidthInPixels(), f.target, batch);
}

void point(const Vertex& v, const Frame& f) {
  // Clipped by depth alone: across, the viewport takes what lies outside it.
  const auto& c = v.clip;
  if (c[2] < -c[3] || c[2] > c[3]) return;
  rasterisePoint(v, 1, f.target, batch);
}

// A filled triangle, clipped first if it crosses a plane.
void filled(const Vertex& v0, const Vertex& v1, const Vertex& v2, const Frame& f) {
  if (inside(v0) && inside(v1) && inside(v2)) {
    rasteriseTriangle(v0, v1, v2, f.target, batch);
    return;
  }
  std::vector<Vertex> polygon = {v0, v1, v2}, kept;
  for (const auto& p : ClipPlanes) {
    kept.clear();
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Vertex& a = polygon[i];
      const Vertex& b = polygon[(i + 1) % polygon.size()];
      const GLfloat da = distance(p, a), db = distance(p, b);
      if (da >= 0) kept.push_back(a);
      if ((da >= 0) != (db >= 0)) kept.push_back(interpolate(a, b, da / (da - db), f.target));
    }
    polygon.swap(kept);
    if (polygon.size() < 3) return;
  }
  for (size_t i = 1; i + 1 < polygon.size(); ++i) {
    rasteriseTriangle(polygon[0], polygon[i], polygon[i + 1], f.target, batch);
  }
}

// Which edges of a triangle its polygon has, as Mesa's draw module flags them.
constexpr unsigned Edge0 = 1;  // v0 to v1
constexpr unsigned Edge1 = 2;  // v1 to v2
constexpr unsigned Edge2 = 4;  // v2 to v0
constexpr unsigned AllEdges = Edge0 | Edge1 | Edge2;

bool cullsFace(GLenum face) {
  return state.cullFaceMode == GL_FRONT_AND_BACK || state.cullFaceMode == face;
}

// How a triangle of a polygon is drawn, culled or by its face's mode, as Mesa's cull and
// unfilled stages decide: its facing comes from its winding in window coordinates.
GLenum modeOf(const Vertex& v0, const Vertex& v1, const Vertex& v2) {
  bool front = true;
  if (v0.clip[3] > 0 && v1.clip[3] > 0 && v2.clip[3] > 0) {
    const GLfloat ex = v0.windowX - v2.windowX, ey = v0.windowY - v2.windowY;
    const GLfloat fx = v1.windowX - v2.windowX, fy = v1.windowY - v2.windowY;
    const GLfloat det = ex * fy - ey * fx;
    // y runs down, so a negative determinant is a counter-clockwise turn in GL's terms: the
    // front. A triangle with no area counts as a back face.
    front = det < 0;
    if (state.cullFace && cullsFace(front ? GL_FRONT : GL_BACK)) return GL_NONE;
  }
  return front ? state.polygonModeFront : state.polygonModeBack;
}

void triangle(unsigned edges, const Vertex& v0, const Vertex& v1, const Vertex& v2,
              const Frame& f) {
  switch (modeOf(v0, v1, v2)) {
    case GL_NONE:
      break;
    case GL_LINE:
      if (edges & Edge2) line(v2, v0, f);
      if (edges & Edge0) line(v0, v1, f);
      if (edges & Edge1) line(v1, v2, f);
      break;
    case GL_POINT:
      if (edges & Edge0) point(v0, f);
      if (edges & Edge1) point(v1, f);
      if (edges & Edge2) point(v2, f);
      break;
    default:
      filled(v0, v1, v2, f);
  }
}

// A quad: as two triangles, or, when it is filled and lies square to the window (as the HUD's,
// the text's and the pause screen's do), as the one rectangle of pixels the two cover.
void quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d, const Frame& f) {
  const bool square = (a.windowX == b.windowX && c.windowX == d.windowX && a.windowY == d.windowY &&
                       b.windowY == c.windowY) ||
                      (a.windowY == b.windowY && c.windowY == d.windowY && a.windowX == d.windowX &&
                       b.windowX == c.windowX);
  if (square && inside(a) && inside(b) && inside(c) && inside(d) && modeOf(a, b, d) == GL_FILL &&
      modeOf(b, c, d) == GL_FILL) {
    rasteriseRectangle(a, b, c, d, f.target, batch);
    return;
  }
  triangle(Edge0 | Edge2, a, b, d, f);
  triangle(Edge0 | Edge1, b, c, d, f);
}

// The vertices of one glBegin, as Mesa's draw module splits them (the provoking vertex last).
void assemble(GLenum mode, const std::vector<Vertex>& v, const Frame& f) {
  const size_t n = v.size();
  switch (mode) {
    case GL_POINTS:
      for (const Vertex& p : v) point(p, f);
      break;
    case GL_LINES:
      for (size_t i = 0; i + 1 < n; i += 2) line(v[i], v[i + 1], f);
      break;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
      for (size_t i = 0; i + 1 < n; ++i) line(v[i], v[i + 1], f);
      if (mode == GL_LINE_LOOP && n >= 2) line(v[n - 1], v[0], f);
      break;
    case GL_TRIANGLES:
      for (size_t i = 0; i + 2 < n; i += 3) triangle(AllEdges, v[i], v[i + 1], v[i + 2], f);
      break;
    case GL_TRIANGLE_STRIP:
      for (size_t i = 0; i + 2 < n; ++i) {
        if (i & 1) {
          triangle(AllEdges, v[i + 1], v[i], v[i + 2], f);
        } else {
          triangle(AllEdges, v[i], v[i + 1], v[i + 2], f);
        }
      }
      break;
    case GL_TRIANGLE_FAN:
      for (size_t i = 0; i + 2 < n; ++i) triangle(AllEdges, v[0], v[i + 1], v[i + 2], f);
      break;
    case GL_QUADS:
      for (size_t i = 0; i + 3 < n; i += 4) quad(v[i], v[i + 1], v[i + 2], v[i + 3], f);
      break;
    case GL_QUAD_STRIP:
      for (size_t i = 0; i + 3 < n; i += 2) {
        triangle(Edge0 | Edge2, v[i + 2], v[i], v[i + 3], f);
        triangle(Edge0 | Edge1, v[i], v[i + 1], v[i + 3], f);
      }
      break;
    case GL_POLYGON:
      // A fan around the first vertex, taken last in each triangle; only the polygon's own
      // edges are drawn in line mode.
      for (size_t i = 0; i + 2 < n; ++i) {
        unsigned edges = Edge0;
        if (i == 0) edges |= Edge2;
        if (i + 3 == n) edges |= Edge1;
        triangle(edges, v[i + 1], v[i + 2], v[0], f);
      }
      break;
    default:
      logOnce("gl: glBegin with a mode GL does not have; nothing drawn");
  }
}

void flush() {
  if (state.lighting) logOnce("gl: lighting is not drawn in the browser; drawn unlit");
  draw::triangles(batch, state);
  batch.clear();
}

bool* capability(GLenum cap) {
  if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + MaxLights) return &state.light[cap - GL_LIGHT0];
  switch (cap) {
    case GL_BLEND:
      return &state.blend;
    case GL_DITHER:
      return &state.dither;
    case GL_CULL_FACE:
      return &state.cullFace;
    case GL_DEPTH_TEST:
      return &state.depthTest;
    case GL_TEXTURE_2D:
      return &state.texture2D;
    case GL_LIGHTING:
      return &state.lighting;
    case GL_SCISSOR_TEST:
      return &state.scissorTest;
    default:
      return nullptr;
  }
}

void setCapability(GLenum cap, bool on) {
  if (bool* flag = capability(cap)) {
    *flag = on;
    draw::applyState(state);
  } else if (on) {
    emscripten_glEnable(cap);
  } else {
    emscripten_glDisable(cap);
  }
}

// What glPopAttrib puts back: each group the mask names, and a capability with its own group
// or with GL_ENABLE_BIT.
void restore(GLbitfield mask, const Attributes& saved) {
  Attributes& s = state;
  const auto has = [mask](GLbitfield group) { return (mask & group) != 0; };
  const bool enables = has(GL_ENABLE_BIT);
  if (has(GL_CURRENT_BIT)) {
    s.colour = saved.colour;
    s.texCoord = saved.texCoord;
  }
  if (enables || has(GL_COLOR_BUFFER_BIT)) {
    s.blend = saved.blend;
    s.dither = saved.dither;
  }
  if (enables || has(GL_POLYGON_BIT)) s.cullFace = saved.cullFace;
  if (enables || has(GL_DEPTH_BUFFER_BIT)) s.depthTest = saved.depthTest;
  if (enables || has(GL_TEXTURE_BIT)) s.texture2D = saved.texture2D;
  if (enables || has(GL_SCISSOR_BIT)) s.scissorTest = saved.scissorTest;
  if (enables || has(GL_LIGHTING_BIT)) {
    s.lighting = saved.lighting;
    s.light = saved.light;
  }
  if (has(GL_POLYGON_BIT)) {
    s.cullFaceMode = saved.cullFaceMode;
    s.polygonModeFront = saved.polygonModeFront;
    s.polygonModeBack = saved.polygonModeBack;
  }
  if (has(GL_LINE_BIT)) s.lineWidth = saved.lineWidth;
  if (has(GL_COLOR_BUFFER_BIT)) {
    s.blendSource = saved.blendSource;
    s.blendDestination = saved.blendDestination;
    s.clearColour = saved.clearColour;
  }
  if (has(GL_DEPTH_BUFFER_BIT)) s.depthFunc = saved.depthFunc;
  if (has(GL_VIEWPORT_BIT)) s.viewport = saved.viewport;
  if (has(GL_TRANSFORM_BIT)) s.matrixMode = saved.matrixMode;
  if (has(GL_TEXTURE_BIT)) {
    s.texture2DBinding = saved.texture2DBinding;
    s.textureEnvMode = saved.textureEnvMode;
  }
  if (has(GL_LIGHTING_BIT)) s.lightPosition = saved.lightPosition;
  if (has(GL_PIXEL_MODE_BIT)) s.readBuffer = saved.readBuffer;
}

void copyMatrix(const Matrix& m, GLfloat* out) { std::memcpy(out, m.data(), sizeof(Matrix)); }

}  // namespace

Matrix multiply(const Matrix& a, const Matrix& b) {
  // Mesa's matmul4: row by row of a, each sum from the left.
  Matrix p;
  for (size_t i = 0; i < 4; ++i) {
    const GLfloat ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
    for (size_t j = 0; j < 4; ++j) {
      p[4 * j + i] = ai0 * b[4 * j] + ai1 * b[4 * j + 1] + ai2 * b[4 * j + 2] + ai3 * b[4 * j + 3];
    }
  }
  return p;
}

void adoptContext() {
  if (!viewportSet) emscripten_glGetIntegerv(GL_VIEWPORT, state.viewport.data());
}

void logOnce(const char* message) {
  static std::unordered_set<std::string> logged;
  if (logged.insert(message).second) engine::platform::writeLog(message);
}

void beginLines() { batch.clear(); }

void addLines(const GLfloat* points, const GLushort* indices, int count, bool loop) {
  const Frame f = frameNow();
  vertices.clear();
  for (int i = 0; i < count; ++i) {
    const GLfloat* p = points + 3 * indices[i];
    vertices.push_back(transform({p[0], p[1], p[2], state.colour, state.texCoord}, f));
  }
  assemble(loop ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, f);
}

void endLines() { flush(); }

}  // namespace engine::web::gl

using namespace engine::web::gl;

extern "C" {

void glBegin(GLenum mode) {
  building = true;
  buildingMode = mode;
  inputs.clear();
}

void glEnd() {
  if (!building) return;
  building = false;
  const Frame f = frameNow();
  vertices.clear();
  for (const Input& in : inputs) vertices.push_back(transform(in, f));
  assemble(buildingMode, vertices, f);
  flush();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  if (building) inputs.push_back({x, y, z, state.colour, state.texCoord});
}
void glVertex2f(GLfloat x, GLfloat y) { glVertex3f(x, y, 0.0f); }
void glVertex3fv(const GLfloat* v) { glVertex3f(v[0], v[1], v[2]); }

void glTexCoord2f(GLfloat s, GLfloat t) { state.texCoord = {s, t}; }
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { state.colour = {r, g, b, a}; }
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) { glColor4ub(r, g, b, 255); }

void glClear(GLbitfield mask) {
  draw::applyState(state);
  emscripten_glClear(mask);
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  state.clearColour = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f),
                       std::clamp(b, 0.0f, 1.0f), std::clamp(a, 0.0f, 1.0f)};
  draw::applyState(state);
}

void glEnable(GLenum cap) { setCapability(cap, true); }
void glDisable(GLenum cap) { setCapability(cap, false); }

void glCullFace(GLenum mode) {
  if (mode == GL_FRONT || mode == GL_BACK || mode == GL_FRONT_AND_BACK) state.cullFaceMode = mode;
}

void glPolygonMode(GLenum face, GLenum mode) {
  if (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL) return;
  if (face == GL_FRONT || face == GL_FRONT_AND_BACK) state.polygonModeFront = mode;
  if (face == GL_BACK || face == GL_FRONT_AND_BACK) state.polygonModeBack = mode;
}

void glDepthFunc(GLenum func) {
  state.depthFunc = func;
  draw::applyState(state);
}

void glBlendFunc(GLenum source, GLenum destination) {
  state.blendSource = source;
  state.blendDestination = destination;
  draw::applyState(state);
}

void glLineWidth(GLfloat width) {
  if (width > 0) state.lineWidth = width;
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (width < 0 || height < 0) return;
  state.viewport = {x, y, width, height};
  viewportSet = true;
  draw::applyState(state);
}

void glPushAttrib(GLbitfield mask) {
  if (attribStack.size() >= MaxAttribDepth) {
    logOnce("gl: glPushAttrib past the stack's depth; nothing saved");
    return;
  }
  attribStack.push_back({mask, state});
}

void glPopAttrib() {
  if (attribStack.empty()) return;
  const Saved saved = attribStack.back();
  attribStack.pop_back();
  restore(saved.mask, saved.attributes);
  draw::applyState(state);
}

void glMatrixMode(GLenum mode) {
  if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE) state.matrixMode = mode;
}

void glLoadIdentity() { top() = Identity; }

void glPushMatrix() {
  auto& stack = currentStack();
  if (stack.size() < MaxMatrixDepth) stack.push_back(stack.back());
}

void glPopMatrix() {
  auto& stack = currentStack();
  if (stack.size() > 1) stack.pop_back();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  Matrix& m = top();
  for (size_t i = 0; i < 4; ++i) m[12 + i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
}

void glMultMatrixf(const GLfloat* m) {
  Matrix b;
  std::memcpy(b.data(), m, sizeof b);
  multiplyTop(b);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top_, GLdouble near_,
             GLdouble far_) {
  // As Mesa does: in floats, from the arguments made floats first.
  const auto l = static_cast<GLfloat>(left), r = static_cast<GLfloat>(right);
  const auto b = static_cast<GLfloat>(bottom), t = static_cast<GLfloat>(top_);
  const auto n = static_cast<GLfloat>(near_), f = static_cast<GLfloat>(far_);
  if (l == r || b == t || n == f) return;
  Matrix m = Identity;
  m[0] = 2.0f / (r - l);
  m[12] = -(r + l) / (r - l);
  m[5] = 2.0f / (t - b);
  m[13] = -(t + b) / (t - b);
  m[10] = -2.0f / (f - n);
  m[14] = -(f + n) / (f - n);
  multiplyTop(m);
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top_, GLdouble near_,
               GLdouble far_) {
  const auto l = static_cast<GLfloat>(left), r = static_cast<GLfloat>(right);
  const auto b = static_cast<GLfloat>(bottom), t = static_cast<GLfloat>(top_);
  const auto n = static_cast<GLfloat>(near_), f = static_cast<GLfloat>(far_);
  if (n <= 0 || f <= 0 || l == r || b == t || n == f) return;
  Matrix m = {};
  m[0] = (2.0f * n) / (r - l);
  m[5] = (2.0f * n) / (t - b);
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = -(f + n) / (f - n);
  m[11] = -1.0f;
  m[14] = -(2.0f * f * n) / (f - n);
  multiplyTop(m);
}

void glLightfv(GLenum light, GLenum name, const GLfloat* values) {
  if (light < GL_LIGHT0 || light >= GL_LIGHT0 + MaxLights || name != GL_POSITION) return;
  // Kept in eye coordinates, as GL does: through the modelview matrix as it is now.
  const Matrix& m = modelview.back();
  auto& p = state.lightPosition[light - GL_LIGHT0];
  for (size_t i = 0; i < 4; ++i) {
    p[i] = m[i] * values[0] + m[4 + i] * values[1] + m[8 + i] * values[2] + m[12 + i] * values[3];
  }
}

void glTexEnvi(GLenum target, GLenum name, GLint value) {
  if (target != GL_TEXTURE_ENV || name != GL_TEXTURE_ENV_MODE) return;
  const auto mode = static_cast<GLenum>(value);
  if (mode != GL_MODULATE && mode != GL_REPLACE) {
    logOnce("gl: only GL_MODULATE and GL_REPLACE textures are drawn in the browser");
    return;
  }
  state.textureEnvMode = mode;
}

void glBindTexture(GLenum target, GLuint texture) {
  if (target != GL_TEXTURE_2D) return;
  state.texture2DBinding = texture;
  draw::applyState(state);
}

void glDeleteTextures(GLsizei count, const GLuint* textures) {
  // A texture deleted while bound leaves the binding at 0, as GL does.
  for (GLsizei i = 0; i < count; ++i) {
    if (textures[i] == state.texture2DBinding) state.texture2DBinding = 0;
  }
  emscripten_glDeleteTextures(count, textures);
}

void glGetFloatv(GLenum name, GLfloat* values) {
  switch (name) {
    case GL_MODELVIEW_MATRIX:
      return copyMatrix(modelview.back(), values);
    case GL_PROJECTION_MATRIX:
      return copyMatrix(projection.back(), values);
    case GL_TEXTURE_MATRIX:
      return copyMatrix(textureMatrix.back(), values);
    case GL_ALIASED_LINE_WIDTH_RANGE:
    case GL_LINE_WIDTH_RANGE:
      values[0] = 1.0f;
      values[1] = MaxLineWidth;
      return;
    case GL_LINE_WIDTH:
      values[0] = state.lineWidth;
      return;
    case GL_CURRENT_COLOR:
      for (size_t i = 0; i < 4; ++i) values[i] = static_cast<GLfloat>(state.colour[i]) / 255.0f;
      return;
    case GL_CURRENT_TEXTURE_COORDS:
      values[0] = state.texCoord[0];
      values[1] = state.texCoord[1];
      values[2] = 0.0f;
      values[3] = 1.0f;
      return;
    case GL_COLOR_CLEAR_VALUE:
      std::copy(state.clearColour.begin(), state.clearColour.end(), values);
      return;
    default:
      emscripten_glGetFloatv(name, values);
  }
}

void glGetIntegerv(GLenum name, GLint* values) {
  const auto depth = [](const std::vector<Matrix>& stack) {
    return static_cast<GLint>(stack.size());
  };
  switch (name) {
    case GL_TEXTURE_BINDING_2D:
      values[0] = static_cast<GLint>(state.texture2DBinding);
      return;
    case GL_VIEWPORT:
      std::copy(state.viewport.begin(), state.viewport.end(), values);
      return;
    case GL_MATRIX_MODE:
      values[0] = static_cast<GLint>(state.matrixMode);
      return;
    case GL_MODELVIEW_STACK_DEPTH:
      values[0] = depth(modelview);
      return;
    case GL_PROJECTION_STACK_DEPTH:
      values[0] = depth(projection);
      return;
    case GL_MAX_MODELVIEW_STACK_DEPTH:
    case GL_MAX_PROJECTION_STACK_DEPTH:
      values[0] = static_cast<GLint>(MaxMatrixDepth);
      return;
    case GL_ATTRIB_STACK_DEPTH:
      values[0] = static_cast<GLint>(attribStack.size());
      return;
    case GL_MAX_ATTRIB_STACK_DEPTH:
      values[0] = static_cast<GLint>(MaxAttribDepth);
      return;
    case GL_CULL_FACE_MODE:
      values[0] = static_cast<GLint>(state.cullFaceMode);
      return;
    case GL_POLYGON_MODE:
      values[0] = static_cast<GLint>(state.polygonModeFront);
      values[1] = static_cast<GLint>(state.polygonModeBack);
      return;
    case GL_BLEND_SRC:
      values[0] = static_cast<GLint>(state.blendSource);
      return;
    case GL_BLEND_DST:
      values[0] = static_cast<GLint>(state.blendDestination);
      return;
    case GL_DEPTH_FUNC:
      values[0] = static_cast<GLint>(state.depthFunc);
      return;
    case GL_READ_BUFFER:
      values[0] = static_cast<GLint>(state.readBuffer);
      return;
    default:
      emscripten_glGetIntegerv(name, values);
  }
}

// WebGL 1 has one colour buffer to read, the one being drawn; the shared screenshot code names
// the back buffer, which is that one.
void glReadBuffer(GLenum mode) {
  if (mode == GL_BACK || mode == GL_FRONT) state.readBuffer = mode;
}

// WebGL 1 reads pixels as RGBA bytes only; RGB, which the screenshots read, is made from them,
// rows packed as GL_PACK_ALIGNMENT says.
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  void* pixels) {
  if (format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0) {
    emscripten_glReadPixels(x, y, width, height, format, type, pixels);
    return;
  }
  GLint alignment = 4;
  emscripten_glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  const auto w = static_cast<size_t>(width);
  const auto h = static_cast<size_t>(height);
  const auto a = static_cast<size_t>(std::max(alignment, 1));
  std::vector<GLubyte> rgba(w * h * 4);
  emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 4);
  emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  emscripten_glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  const size_t stride = (w * 3 + a - 1) / a * a;
  auto* out = static_cast<GLubyte*>(pixels);
  for (size_t row = 0; row < h; ++row) {
    for (size_t i = 0; i < w; ++i) {
      std::memcpy(out + row * stride + 3 * i, rgba.data() + (row * w + i) * 4, 3);
    }
  }
}

}  // extern "C"
