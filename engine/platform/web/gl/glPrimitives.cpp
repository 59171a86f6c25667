// What glEnd does with the vertices of a glBegin, as the desktop's Mesa does it: each
// transformed on the CPU with Mesa's arithmetic and mapped to the window as its draw module maps
// it; glBegin's mode split into lines, triangles and points as the draw module splits it, the
// triangles culled or outlined by the polygon mode, each primitive clipped, and each handed to
// glRaster.cpp for its pixels. The rectangles that makes wait, joined by those of the batches
// after that draw alike, and are drawn at once (glDraw.cpp).
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/web/gl/glState.h"

namespace engine::web::gl {
namespace {

// Lines are clipped to this many times the view volume across, far enough out for any line a
// picture shows and near enough for the fixed point of glRaster.cpp.
constexpr GLfloat GuardBand = 4096.0f;

// The framebuffer and the viewport as llvmpipe sees them, and what the batch is drawn with.
struct Frame {
  const Attributes* state = nullptr;
  Target target;
  Matrix mvp = Identity;
};

// The batch being built: the vertices of one primitive once transformed, and the rectangles of
// every primitive so far; and, once a batch has ended, the state it is drawn with.
Frame frame;
std::vector<Vertex> vertices;
std::vector<DrawVertex> batch;
bool waiting = false;
Attributes waitingState;

// Whether two batches' rectangles may be one draw: what glDraw.cpp takes from the state.
bool drawsAlike(const Attributes& a, const Attributes& b) {
  return a.blend == b.blend && a.depthTest == b.depthTest && a.scissorTest == b.scissorTest &&
         a.blendSource == b.blendSource && a.blendDestination == b.blendDestination &&
         a.depthFunc == b.depthFunc && a.viewport == b.viewport && a.texture2D == b.texture2D &&
         a.texture2DBinding == b.texture2DBinding && a.textureEnvMode == b.textureEnvMode;
}

Frame frameNow(const Attributes& state, const Matrix& mvp) {
  Frame f;
  f.state = &state;
  // First: a context new to us may set the state's viewport.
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
  f.mvp = mvp;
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
  for (size_t i = 0; i < 4; ++i) {
    v.clip[i] = in.x * m[i] + in.y * m[4 + i] + in.z * m[8 + i] + m[12 + i];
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

int lineWidthInPixels(const Attributes& state) {
  // Aliased lines are as wide as the width rounded to a whole pixel (llvmpipe's rounding).
  const GLfloat width = std::clamp(state.lineWidth, 1.0f, MaxLineWidth);
  return static_cast<int>(std::floor(width + 0.5f));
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
  rasteriseLine(from, to, lineWidthInPixels(*f.state), f.target, batch);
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

bool cullsFace(const Attributes& state, GLenum face) {
  return state.cullFaceMode == GL_FRONT_AND_BACK || state.cullFaceMode == face;
}

// How a triangle of a polygon is drawn, culled or by its face's mode, as Mesa's cull and
// unfilled stages decide: its facing comes from its winding in window coordinates.
GLenum modeOf(const Vertex& v0, const Vertex& v1, const Vertex& v2, const Attributes& state) {
  bool front = true;
  if (v0.clip[3] > 0 && v1.clip[3] > 0 && v2.clip[3] > 0) {
    const GLfloat ex = v0.windowX - v2.windowX, ey = v0.windowY - v2.windowY;
    const GLfloat fx = v1.windowX - v2.windowX, fy = v1.windowY - v2.windowY;
    const GLfloat det = ex * fy - ey * fx;
    // y runs down, so a negative determinant is a counter-clockwise turn in GL's terms: the
    // front. A triangle with no area counts as a back face.
    front = det < 0;
    if (state.cullFace && cullsFace(state, front ? GL_FRONT : GL_BACK)) return GL_NONE;
  }
  return front ? state.polygonModeFront : state.polygonModeBack;
}

void triangle(unsigned edges, const Vertex& v0, const Vertex& v1, const Vertex& v2,
              const Frame& f) {
  switch (modeOf(v0, v1, v2, *f.state)) {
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
  if (square && inside(a) && inside(b) && inside(c) && inside(d) &&
      modeOf(a, b, d, *f.state) == GL_FILL && modeOf(b, c, d, *f.state) == GL_FILL) {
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
}  // namespace

namespace primitives {

void begin(const Attributes& state, const Matrix& modelviewProjection) {
  if (waiting && !drawsAlike(waitingState, state)) flush();
  frame = frameNow(state, modelviewProjection);
}

void add(GLenum mode, const std::vector<Input>& inputs) {
  vertices.clear();
  for (const Input& in : inputs) vertices.push_back(transform(in, frame));
  assemble(mode, vertices, frame);
}

void end() {
  const Attributes& state = *frame.state;
  if (state.lighting) logOnce("gl: lighting is not drawn in the browser; drawn unlit");
  if (batch.empty()) return;
  waitingState = state;
  waiting = true;
}

void flush() {
  if (!waiting) return;
  waiting = false;
  draw::triangles(batch, waitingState);
  batch.clear();
}

}  // namespace primitives
}  // namespace engine::web::gl
