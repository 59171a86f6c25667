// WebGL and freeglut stood in for, so that the web platform's GL (engine/platform/web/gl/) runs
// natively under tests/web/glScenes.cpp: in place of glDraw.cpp, the module's rectangles are
// filled into a picture in memory as a GPU fills them (each pixel whose centre they cover, the
// values interpolated with perspective), coloured, textured and blended as glDraw.cpp's shader
// and WebGL's state say; and the few calls the scenes make besides (freeglut's window, which is
// a picture of its size, and WebGL's textures, filtered in floats).
//
// The module promises WebGL nothing but quads: rectangles of whole pixels, or, where the
// fragment shader tests coverage (as it does here unless VORLANE_WEBGL_MEDIUMP is set), quads
// whose pixels kept all lie well inside them. Anything else it hands over, and any state this
// does not stand in for, stops the program with a line saying what.
#include "webglStandIn.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/platform/web/gl/glState.h"

namespace {

using engine::web::gl::Attributes;
using engine::web::gl::DrawVertex;

[[noreturn]] void refuse(const char* what) {
  std::fprintf(stderr, "webglStandIn: %s\n", what);
  std::exit(3);
}

// GLUT's window, with its context: the picture (RGBA rows, bottom first, as GL keeps them) and
// the state WebGL keeps.
struct Window {
  int id = 0;  // 0: none
  int width = 0, height = 0;
  std::vector<GLubyte> pixels;
  Attributes state;  // as glDraw.cpp last handed it over
  std::array<GLint, 4> viewport = {0, 0, 0, 0};
  GLint packAlignment = 4;
  bool adopted = false;  // whether the module has taken this context for its own yet
};
Window window;
int windowsMade = 0;
webglStandIn::Drawn drawn;
int nextWidth = 300, nextHeight = 300;  // GLUT's default

struct Level {
  int width = 0, height = 0;
  std::vector<float> texels;  // RGBA, 0 to 1, rows bottom first
};
struct Texture {
  std::vector<Level> levels;  // from level 0 on
  GLint minFilter = GL_NEAREST_MIPMAP_LINEAR, magFilter = GL_LINEAR;
  GLint wrapS = GL_REPEAT, wrapT = GL_REPEAT;
  Level& level(GLint n) {
    if (levels.size() <= static_cast<size_t>(n)) levels.resize(static_cast<size_t>(n) + 1);
    return levels[static_cast<size_t>(n)];
  }
};
std::map<GLuint, Texture> textures;
GLuint nextTexture = 1;

using Colour = std::array<float, 4>;

// Where pixel (x, y) of an RGBA picture `width` pixels wide starts.
size_t offset(int x, int y, int width) {
  return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
}

// The module's draw calls first make sure the context is theirs, as glDraw.cpp's do.
bool ready() {
  if (window.id == 0) return false;
  if (!window.adopted) {
    window.adopted = true;
    engine::web::gl::adoptContext();
  }
  return true;
}

Texture& bound() {
  const auto found = textures.find(window.state.texture2DBinding);
  if (found == textures.end()) refuse("a texture call with no texture bound");
  return found->second;
}

GLubyte toByte(float value) {
  return static_cast<GLubyte>(std::floor(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// A texel, clamped to the edge as the scenes' textures are.
Colour texel(const Level& t, int i, int j) {
  i = std::clamp(i, 0, t.width - 1);
  j = std::clamp(j, 0, t.height - 1);
  const float* p = &t.texels[offset(i, j, t.width)];
  return {p[0], p[1], p[2], p[3]};
}

Colour filter(const Level& t, GLint how, float s, float r) {
  const float u = s * static_cast<float>(t.width), v = r * static_cast<float>(t.height);
  if (how == GL_NEAREST) {
    return texel(t, static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
  }
  const float i = std::floor(u - 0.5f), j = std::floor(v - 0.5f);
  const float a = u - 0.5f - i, b = v - 0.5f - j;
  const auto x = static_cast<int>(i), y = static_cast<int>(j);
  const Colour c00 = texel(t, x, y), c10 = texel(t, x + 1, y);
  const Colour c01 = texel(t, x, y + 1), c11 = texel(t, x + 1, y + 1);
  Colour c;
  for (size_t k = 0; k < 4; ++k) {
    c[k] =
        (1 - a) * (1 - b) * c00[k] + a * (1 - b) * c10[k] + (1 - a) * b * c01[k] + a * b * c11[k];
  }
  return c;
}

// Whether a mipmapped texture has every level WebGL 1 wants, each half the one before down to
// 1x1; without them WebGL samples it as black.
bool complete(const Texture& t) {
  for (size_t k = 1; k < t.levels.size(); ++k) {
    const Level &above = t.levels[k - 1], &level = t.levels[k];
    if (level.width != std::max(above.width / 2, 1) ||
        level.height != std::max(above.height / 2, 1)) {
      return false;
    }
  }
  return !t.levels.empty() && t.levels.back().width == 1 && t.levels.back().height == 1;
}

// As glDraw.cpp's shader samples: at `lambda`, the level of detail the GPU takes from the
// footprint, biased by what the shader adds (the texture's bias, held to its last level).
Colour sample(const Texture& t, float s, float r, float lambda) {
  if (t.wrapS != GL_CLAMP_TO_EDGE || t.wrapT != GL_CLAMP_TO_EDGE) {
    refuse("a texture that does not clamp to its edge");
  }
  if (t.magFilter != GL_LINEAR && t.magFilter != GL_NEAREST) {
    refuse("a texture magnified otherwise than by GL_LINEAR or GL_NEAREST");
  }
  if (t.minFilter == t.magFilter) return filter(t.levels[0], t.magFilter, s, r);
  if (t.minFilter != GL_LINEAR_MIPMAP_NEAREST || t.magFilter != GL_LINEAR) {
    refuse(
        "a texture filtered otherwise than by GL_LINEAR, GL_NEAREST or GL_LINEAR_MIPMAP_NEAREST");
  }
  if (!complete(t)) refuse("a mipmapped texture without its levels down to 1x1");
  const auto& held = engine::web::gl::sampling(window.state.texture2DBinding);
  const float lod = lambda + std::min(held.lodBias, static_cast<float>(held.maxLevel) - lambda);
  // GL's choice of the level nearest: the first up to half a level, then by rounding.
  const size_t level =
      lod <= 0.5f ? 0
                  : std::min(t.levels.size() - 1, static_cast<size_t>(std::ceil(lod + 0.5f) - 1));
  return filter(t.levels[level], GL_LINEAR, s, r);
}

float factor(GLenum f, const Colour& source) {
  switch (f) {
    case GL_ZERO:
      return 0.0f;
    case GL_ONE:
      return 1.0f;
    case GL_SRC_ALPHA:
      return source[3];
    case GL_ONE_MINUS_SRC_ALPHA:
      return 1.0f - source[3];
    default:
      refuse("a blend factor it does not stand in for");
  }
}

// A fragment's colour, as glDraw.cpp's fragment shader makes it, blended into the pixel.
void shade(int x, int y, Colour colour, const std::array<float, 2>& texCoord, float lambda) {
  const Attributes& s = window.state;
  if (s.texture2D && s.texture2DBinding != 0) {
    const Colour t = sample(bound(), texCoord[0], texCoord[1], lambda);
    for (size_t k = 0; k < 4; ++k) {
      const float c = s.textureEnvMode == GL_REPLACE ? t[k] : colour[k] * t[k];
      colour[k] = std::floor(c * 255.0f + 0.5f) / 255.0f;
    }
  }
  GLubyte* p = &window.pixels[offset(x, y, window.width)];
  for (size_t k = 0; k < 3; ++k) {
    float c = colour[k];
    if (s.blend) {
      c = c * factor(s.blendSource, colour) +
          static_cast<float>(p[k]) / 255.0f * factor(s.blendDestination, colour);
    }
    p[k] = toByte(c);
  }
  p[3] = 255;  // the window has no alpha, as the desktop's has none
}

// A vertex on the window: x right and y up from the bottom left, as WebGL's viewport maps it.
struct OnWindow {
  double x, y, w;
};
OnWindow onWindow(const DrawVertex& v) {
  const double w = v.position[3];
  const auto& vp = window.viewport;
  return {(v.position[0] / w + 1.0) * 0.5 * vp[2] + vp[0],
          (v.position[1] / w + 1.0) * 0.5 * vp[3] + vp[1], w};
}

// A whole pixel's edge, where the rectangle's corner is to lie (its float rounding aside).
int wholePixel(double at) {
  const double whole = std::round(at);
  if (std::fabs(at - whole) > 1.0 / 64.0) refuse("a rectangle's corner off the pixels' edges");
  return static_cast<int>(whole);
}

// Whether the GPU has 32-bit floats in its fragment shaders, as glDraw.cpp asks WebGL: yes,
// unless VORLANE_WEBGL_MEDIUMP is set, for a GPU with mediump alone.
bool highFloats() {
  static const bool high = std::getenv("VORLANE_WEBGL_MEDIUMP") == nullptr;
  return high;
}

// glDraw.cpp's fragment shader's coverage test, step for step in floats (glState.h says what
// it tests): the pixel (i, j) of the box inside an edge.
bool inside(std::array<float, 4> edge, float i, float j) {
  for (float& e : edge) e = std::floor(e + 0.5f);
  const float base = engine::web::gl::CoverageBase;
  const float aHigh = std::floor(edge[0] / base), bHigh = std::floor(edge[1] / base);
  const float aLow = edge[0] - aHigh * base, bLow = edge[1] - bHigh * base;
  float high = aHigh * i + bHigh * j + edge[2];
  float low = aLow * i + bLow * j + edge[3];
  const float carry = std::floor(low / base);
  high += carry;
  low -= carry * base;
  return high > 0.0f || (high == 0.0f && low > 0.0f);
}

// Whether the shader keeps the pixel at column x and row y (up from the bottom), its box and
// edges as interpolated to the pixel's centre.
bool kept(int x, int y, std::array<float, 4> box,
          const std::array<std::array<float, 4>, 4>& edges) {
  for (float& b : box) b = std::floor(b + 0.5f);
  const float i = static_cast<float>(x) - box[0], j = box[1] - static_cast<float>(y);
  if (i < 0.0f || i >= box[2] || j < 0.0f || j >= box[3]) return false;
  return std::all_of(edges.begin(), edges.end(),
                     [&](const std::array<float, 4>& e) { return inside(e, i, j); });
}

// A convex quad's corners on the window, turning either way.
struct Corners {
  OnWindow p[4];
  // How far (x, y) lies inside the quad's edge from corner k to the next, in pixels (< 0: out).
  double inside(size_t k, double x, double y) const {
    const OnWindow& a = p[k];
    const OnWindow& b = p[(k + 1) % 4];
    const double turning =
        (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    return (turning > 0 ? cross : -cross) / std::hypot(b.x - a.x, b.y - a.y);
  }
};

// The pixels a GPU covers of the quad two triangles (a, b, c) and (a, c, d) make, each with the
// values of the triangle that covers its centre; those the shader keeps are shaded. Without
// the shader's coverage test, the quad must be a rectangle of whole pixels, which every GPU
// covers alike; with it, each pixel kept must lie well inside the quad (an eighth of a pixel
// from its edges), so that no GPU's own rules for the quad's edges can matter.
void fillQuad(const DrawVertex* v) {
  const DrawVertex* corners[2][3] = {{&v[0], &v[1], &v[2]}, {&v[3], &v[4], &v[5]}};
  const auto same = [](const DrawVertex& p, const DrawVertex& q) {
    return p.position == q.position && p.colour == q.colour && p.texCoord == q.texCoord &&
           p.box == q.box && p.edges == q.edges;
  };
  if (!same(v[0], v[3]) || !same(v[2], v[4])) refuse("triangles that are not a quad's");
  const Corners quad = {{onWindow(v[0]), onWindow(v[1]), onWindow(v[2]), onWindow(v[5])}};
  const OnWindow &a = quad.p[0], &b = quad.p[1], &c = quad.p[2], &d = quad.p[3];
  if (!highFloats()) {
    const int left = wholePixel(a.x), right = wholePixel(c.x);
    const int bottom = wholePixel(a.y), top = wholePixel(c.y);
    if (wholePixel(b.x) != right || wholePixel(d.x) != left || wholePixel(b.y) != bottom ||
        wholePixel(d.y) != top) {
      refuse("triangles that are not a rectangle's square to the window");
    }
  }
  // Within the viewport and the window, as WebGL clips.
  const auto& vp = window.viewport;
  const auto lowest = [&](double OnWindow::*axis) {
    return std::floor(std::min({a.*axis, b.*axis, c.*axis, d.*axis}));
  };
  const auto highest = [&](double OnWindow::*axis) {
    return std::ceil(std::max({a.*axis, b.*axis, c.*axis, d.*axis}));
  };
  const int x0 = std::max({0, vp[0], static_cast<int>(std::max(-1.0, lowest(&OnWindow::x)))});
  const int x1 = std::min(
      {window.width, vp[0] + vp[2], static_cast<int>(std::min(1e6, highest(&OnWindow::x)))});
  const int y0 = std::max({0, vp[1], static_cast<int>(std::max(-1.0, lowest(&OnWindow::y)))});
  const int y1 = std::min(
      {window.height, vp[1] + vp[3], static_cast<int>(std::min(1e6, highest(&OnWindow::y)))});
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double margin = 1e9;
      for (size_t k = 0; k < 4; ++k) margin = std::min(margin, quad.inside(k, px, py));
      if (margin < 0) continue;  // not covered, or on the quad's edge, which no pixel kept is on
      // The diagonal a to c parts the two: which side the centre is on picks the triangle.
      const double side = (c.x - a.x) * (py - a.y) - (c.y - a.y) * (px - a.x);
      const double bSide = (c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x);
      const auto& t = corners[(side > 0) == (bSide > 0) ? 0 : 1];
      const OnWindow p0 = onWindow(*t[0]), p1 = onWindow(*t[1]), p2 = onWindow(*t[2]);
      // With perspective: each corner's weight over its w, at a point of the triangle's plane.
      const auto weightsAt = [&](double qx, double qy) {
        const double area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
        const double l1 = ((qx - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (qy - p0.y)) / area;
        const double l2 = ((p1.x - p0.x) * (qy - p0.y) - (qx - p0.x) * (p1.y - p0.y)) / area;
        return std::array<double, 3>{(1 - l1 - l2) / p0.w, l1 / p1.w, l2 / p2.w};
      };
      const std::array<double, 3> weights = weightsAt(px, py);
      const double sum = weights[0] + weights[1] + weights[2];
      // The level of detail, from the texture coordinates a pixel across and a pixel up, in
      // texels of level 0, as a GPU takes it from a quad of fragments.
      const auto texelsAt = [&](double qx, double qy) {
        const std::array<double, 3> w = weightsAt(qx, qy);
        const double all = w[0] + w[1] + w[2];
        std::array<double, 2> at = {0, 0};
        for (size_t k = 0; k < 3; ++k) {
          for (size_t i = 0; i < 2; ++i) at[i] += w[k] / all * t[k]->texCoord[i];
        }
        return at;
      };
      float lambda = 0.0f;
      const auto found = textures.find(window.state.texture2DBinding);
      if (found != textures.end() && !found->second.levels.empty()) {
        const Level& base = found->second.levels[0];
        const std::array<double, 2> here = texelsAt(px, py), across = texelsAt(px + 1, py),
                                    up = texelsAt(px, py + 1);
        const double rho = std::max(
            std::hypot((across[0] - here[0]) * base.width, (across[1] - here[1]) * base.height),
            std::hypot((up[0] - here[0]) * base.width, (up[1] - here[1]) * base.height));
        lambda = static_cast<float>(std::log2(rho));
      }
      Colour colour = {0, 0, 0, 0};
      std::array<float, 2> texCoord = {0, 0};
      std::array<float, 4> box = {0, 0, 0, 0};
      std::array<std::array<float, 4>, 4> edges = {};
      const auto add = [](auto& to, const auto& from, double weight) {
        for (size_t i = 0; i < to.size(); ++i) to[i] += static_cast<float>(weight * from[i]);
      };
      for (size_t k = 0; k < 3; ++k) {
        const double weight = weights[k] / sum;
        add(colour, t[k]->colour, weight);
        add(texCoord, t[k]->texCoord, weight);
        add(box, t[k]->box, weight);
        for (size_t e = 0; e < 4; ++e) add(edges[e], t[k]->edges[e], weight);
      }
      if (highFloats()) {
        if (!kept(x, y, box, edges)) continue;
        if (margin < 1.0 / 8.0) refuse("a pixel kept on the edge of the quad the GPU covers");
      }
      shade(x, y, colour, texCoord, lambda);
    }
  }
}

}  // namespace

namespace engine::web::gl::draw {

bool framebufferSize(int* width, int* height) {
  *width = *height = 0;
  if (!ready()) return false;
  *width = window.width;
  *height = window.height;
  return true;
}

bool coversExactly() { return ready() && highFloats(); }

void applyState(const Attributes& state) {
  if (!ready()) return;
  window.state = state;
  window.viewport = state.viewport;
}

void triangles(const std::vector<DrawVertex>& vertices, const Attributes& state) {
  if (vertices.empty() || !ready()) return;
  applyState(state);
  if (state.scissorTest) refuse("the scissor test, which it does not stand in for");
  if (vertices.size() % 6 != 0) refuse("triangles that are not quads' pairs");
  ++drawn.draws;
  drawn.vertices += vertices.size();
  for (size_t i = 0; i < vertices.size(); i += 6) fillQuad(&vertices[i]);
}

void clear(GLbitfield mask) {
  if (window.id == 0 || (mask & GL_COLOR_BUFFER_BIT) == 0) return;
  if (window.state.scissorTest) refuse("the scissor test, which it does not stand in for");
  const auto& c = window.state.clearColour;
  for (size_t i = 0; i < window.pixels.size(); i += 4) {
    for (size_t k = 0; k < 3; ++k) window.pixels[i + k] = toByte(c[k]);
    window.pixels[i + 3] = 255;
  }
}

void setEnabled(GLenum, bool) { refuse("a capability the module does not keep itself"); }

void deleteTextures(GLsizei count, const GLuint* names) {
  for (GLsizei i = 0; i < count; ++i) textures.erase(names[i]);
}

void texParameteri(GLenum name, GLint value) {
  Texture& t = bound();
  switch (name) {
    case GL_TEXTURE_MIN_FILTER:
      t.minFilter = value;
      return;
    case GL_TEXTURE_MAG_FILTER:
      t.magFilter = value;
      return;
    case GL_TEXTURE_WRAP_S:
      t.wrapS = value;
      return;
    case GL_TEXTURE_WRAP_T:
      t.wrapT = value;
      return;
    default:
      refuse("a texture parameter WebGL 1 lacks, or that it does not stand in for");
  }
}

void texImage2D(GLint level, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type,
                const void* pixels) {
  if (level < 0 || type != GL_UNSIGNED_BYTE || (format != GL_RGBA && format != GL_RGB) ||
      width <= 0 || height <= 0) {
    refuse("a texture image it does not stand in for");
  }
  Level& t = bound().level(level);
  t.width = width;
  t.height = height;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  t.texels.assign(count * 4, 1.0f);
  const size_t channels = format == GL_RGBA ? 4 : 3;
  const auto* in = static_cast<const GLubyte*>(pixels);
  if (format == GL_RGB && (static_cast<size_t>(width) * 3) % 4 != 0) {
    refuse("RGB rows that GL_UNPACK_ALIGNMENT pads");
  }
  for (size_t i = 0; i < count; ++i) {
    for (size_t k = 0; k < channels; ++k) {
      t.texels[i * 4 + k] = static_cast<float>(in[i * channels + k]) / 255.0f;
    }
  }
}

void getFloatv(GLenum, GLfloat*) { refuse("a float query the module does not answer itself"); }

void getIntegerv(GLenum name, GLint* values) {
  switch (name) {
    case GL_VIEWPORT:
      std::copy(window.viewport.begin(), window.viewport.end(), values);
      return;
    case GL_PACK_ALIGNMENT:
      values[0] = window.packAlignment;
      return;
    default:
      refuse("an integer query it does not stand in for");
  }
}

void pixelStorei(GLenum name, GLint value) {
  if (name != GL_PACK_ALIGNMENT) refuse("a pixel store setting it does not stand in for");
  window.packAlignment = value;
}

void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                void* pixels) {
  if (format != GL_RGBA || type != GL_UNSIGNED_BYTE) refuse("pixels read but as RGBA bytes");
  if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > window.width ||
      y + height > window.height) {
    refuse("pixels read from outside the window");
  }
  auto* out = static_cast<GLubyte*>(pixels);
  const auto row = static_cast<size_t>(width) * 4;  // RGBA rows are aligned to any packing
  for (GLint j = 0; j < height; ++j) {
    const size_t from = offset(x, y + j, window.width);
    std::copy_n(window.pixels.begin() + static_cast<std::ptrdiff_t>(from), row,
                out + static_cast<size_t>(j) * row);
  }
}

void copyTexImage2D(GLint level, GLint x, GLint y, GLsizei width, GLsizei height) {
  if (level != 0 || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > window.width ||
      y + height > window.height) {
    refuse("a texture copied otherwise than from within the window");
  }
  Level& t = bound().level(0);
  t.width = width;
  t.height = height;
  t.texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 1.0f);
  for (GLint j = 0; j < height; ++j) {
    for (GLint i = 0; i < width; ++i) {
      const size_t from = offset(x + i, y + j, window.width), to = offset(i, j, width);
      // The window has no alpha: the copy's is 1.
      for (size_t k = 0; k < 3; ++k) {
        t.texels[to + k] = static_cast<float>(window.pixels[from + k]) / 255.0f;
      }
    }
  }
}

}  // namespace engine::web::gl::draw

webglStandIn::Drawn webglStandIn::drawn() { return ::drawn; }

extern "C" {

// freeglut: one window at a time, which is its context too.
void glutInit(int*, char**) {}
void glutInitDisplayMode(unsigned int) {}
void glutInitWindowSize(int width, int height) {
  nextWidth = width;
  nextHeight = height;
}
int glutCreateWindow(const char*) {
  window = Window{};
  drawn = {};
  window.id = ++windowsMade;
  window.width = nextWidth;
  window.height = nextHeight;
  window.pixels.assign(static_cast<size_t>(nextWidth) * static_cast<size_t>(nextHeight) * 4, 0);
  window.viewport = {0, 0, nextWidth, nextHeight};
  return window.id;
}
void glutDestroyWindow(int id) {
  if (id == window.id) window = Window{};
}
void glutDisplayFunc(void (*)()) {}
void glutMainLoopEvent() {}
void glutSwapBuffers() {}

// WebGL's own calls, which the module leaves to it.
const GLubyte* glGetString(GLenum) {
  static const char Renderer[] = "the web platform's GL, natively, over a stand-in for WebGL";
  return reinterpret_cast<const GLubyte*>(Renderer);
}

void glGenTextures(GLsizei count, GLuint* names) {
  for (GLsizei i = 0; i < count; ++i) {
    names[i] = nextTexture++;
    textures[names[i]] = Texture{};
  }
}

}  // extern "C"
