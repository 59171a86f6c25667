// Lines, triangles and points as the desktop draws them. WebGL's lines are one pixel wide in
// most browsers, a GPU's own rules for a line's ends differ from the desktop's, and a GPU snaps
// corners to its own fraction of a pixel (SwiftShader's is 1/16, llvmpipe's 1/256), so every
// primitive's pixels are decided here, by the rules of Mesa's llvmpipe (lp_setup_line.c: the
// diamond-exit rule at a line's ends, widened along the minor axis; lp_setup_tri.c: half-edge
// functions with the bottom-left fill rule of a window; both in fixed point with 8 bits under
// the pixel; lp_setup_point.c: a point's square of whole pixels). A line or a triangle is
// handed to WebGL as one quad around it, with its half-edge functions set up for the fragment
// shader to test at each pixel (glState.h's DrawVertex), where the shader can make the test
// exactly; else, and for points and squares, as rectangles of whole pixels: a rectangle's edges
// lie halfway between pixel centres, so every GPU covers exactly its pixels.
//
// Coordinates are llvmpipe's: window pixels with x to the right and y down from the top of the
// framebuffer, pixel (i, j) centred on (i + 0.5, j + 0.5).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/platform/web/gl/glState.h"

namespace engine::web::gl {
namespace {

constexpr int FixedOrder = 8;  // bits of fixed point under a pixel
constexpr int FixedOne = 1 << FixedOrder;

// llvmpipe's rounding: halves away from zero.
int roundToInt(float f) {
  return f >= 0.0f ? static_cast<int>(std::floor(f + 0.5f)) : static_cast<int>(std::ceil(f - 0.5f));
}
int snap(float a) { return roundToInt(static_cast<float>(FixedOne) * a); }
bool sign(float x) { return x >= 0; }
float fraction(float f) { return f - std::floor(f); }

int64_t floorDivide(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// An edge of the parallelogram, as llvmpipe's half-edge function: a pixel is inside when
// c + dcdy * FixedOne * y - dcdx * FixedOne * x > 0 for all four.
struct Plane {
  int64_t c, dcdx, dcdy;
};

// The whole numbers t with l + s * t > 0, narrowing [low, high].
void narrow(int64_t l, int64_t s, int64_t& low, int64_t& high) {
  if (s > 0) {
    low = std::max(low, floorDivide(-l, s) + 1);
  } else if (s < 0) {
    high = std::min(high, floorDivide(l - 1, -s));
  } else if (l <= 0) {
    high = low - 1;
  }
}

// What a primitive carries, as planes over the window: each value at (x, y) is
// at + dx * (x - x0) + dy * (y - y0). Colours and texture coordinates are carried divided by w,
// with 1/w itself, so that WebGL, given a rectangle's corners, interpolates them with the
// perspective they have.
enum Carried { InverseW, Depth, Red, Green, Blue, Alpha, S, T, CarriedCount };
struct Planes {
  double x0 = 0, y0 = 0;
  std::array<double, CarriedCount> at{}, dx{}, dy{};
};

std::array<double, CarriedCount> carriedBy(const Vertex& v) {
  const double inverseW = 1.0 / static_cast<double>(v.clip[3]);
  std::array<double, CarriedCount> c{};
  c[InverseW] = inverseW;
  c[Depth] = v.depth;
  for (size_t i = 0; i < 4; ++i) c[Red + i] = v.colour[i] / 255.0 * inverseW;
  c[S] = v.texCoord[0] * inverseW;
  c[T] = v.texCoord[1] * inverseW;
  return c;
}

// Along a line, the values change with the major axis alone, linearly (llvmpipe's wide-line
// interpolation), and without perspective.
Planes linePlanes(const Vertex& from, const Vertex& to, bool xMajor) {
  const auto values = [](const Vertex& v) {
    std::array<double, CarriedCount> c{};
    c[InverseW] = 1.0;
    c[Depth] = v.depth;
    for (size_t i = 0; i < 4; ++i) c[Red + i] = v.colour[i] / 255.0;
    c[S] = v.texCoord[0];
    c[T] = v.texCoord[1];
    return c;
  };
  Planes p;
  p.x0 = from.windowX;
  p.y0 = from.windowY;
  const auto a = values(from), b = values(to);
  const double span = xMajor ? static_cast<double>(to.windowX) - from.windowX
                             : static_cast<double>(to.windowY) - from.windowY;
  for (size_t i = 0; i < CarriedCount; ++i) {
    p.at[i] = a[i];
    (xMajor ? p.dx : p.dy)[i] = span != 0 ? (b[i] - a[i]) / span : 0.0;
  }
  return p;
}

Planes trianglePlanes(const Vertex& v0, const Vertex& v1, const Vertex& v2) {
  Planes p;
  p.x0 = v0.windowX;
  p.y0 = v0.windowY;
  const double x1 = v1.windowX - p.x0, y1 = v1.windowY - p.y0;
  const double x2 = v2.windowX - p.x0, y2 = v2.windowY - p.y0;
  const double det = x1 * y2 - x2 * y1;
  const auto a0 = carriedBy(v0), a1 = carriedBy(v1), a2 = carriedBy(v2);
  for (size_t i = 0; i < CarriedCount; ++i) {
    p.at[i] = a0[i];
    if (det == 0) continue;
    const double d1 = a1[i] - a0[i], d2 = a2[i] - a0[i];
    p.dx[i] = (d1 * y2 - d2 * y1) / det;
    p.dy[i] = (d2 * x1 - d1 * x2) / det;
  }
  return p;
}

// A corner at window point (x, y) in clip coordinates, carrying the planes' values there.
DrawVertex cornerAt(double x, double y, const Target& target, const Planes& planes) {
  const double dx = x - planes.x0, dy = y - planes.y0;
  std::array<double, CarriedCount> c;
  for (size_t i = 0; i < CarriedCount; ++i) {
    c[i] = planes.at[i] + planes.dx[i] * dx + planes.dy[i] * dy;
  }
  const double w = 1.0 / c[InverseW];
  const auto f = [](double v) { return static_cast<GLfloat>(v); };
  DrawVertex v;
  v.position = {f((x - target.translateX) / target.scaleX * w),
                f((y - target.translateY) / target.scaleY * w), f(c[Depth] * w), f(w)};
  v.colour = {f(c[Red] * w), f(c[Green] * w), f(c[Blue] * w), f(c[Alpha] * w)};
  v.texCoord = {f(c[S] * w), f(c[T] * w)};
  v.box = {0, 0, 0, 0};
  v.edges = {OpenEdge, OpenEdge, OpenEdge, OpenEdge};
  return v;
}

// The quad of window corners (x[k], y[k]) as two triangles, each corner carrying the planes'
// values there and the same box and edges.
void appendQuad(const double* x, const double* y, const Target& target, const Planes& planes,
                const DrawVertex& coverage, std::vector<DrawVertex>& out) {
  DrawVertex corners[4];
  for (size_t k = 0; k < 4; ++k) {
    corners[k] = cornerAt(x[k], y[k], target, planes);
    corners[k].box = coverage.box;
    corners[k].edges = coverage.edges;
  }
  out.insert(out.end(), {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
}

// The box of pixels [x0, x1) x [y0, y1) (y down), with no edges: all of its pixels.
DrawVertex wholeBox(int64_t x0, int64_t x1, int64_t y0, int64_t y1, const Target& target) {
  DrawVertex v{};
  const auto f = [](int64_t n) { return static_cast<GLfloat>(n); };
  v.box = {f(x0), f(target.height - 1 - y0), f(x1 - x0), f(y1 - y0)};
  v.edges = {OpenEdge, OpenEdge, OpenEdge, OpenEdge};
  return v;
}

// The pixels [x0, x1) x [y0, y1) (y down) as two triangles in clip coordinates, carrying the
// planes' values at the rectangle's corners.
void appendRectangle(int64_t x0, int64_t x1, int64_t y0, int64_t y1, const Target& target,
                     const Planes& planes, std::vector<DrawVertex>& out) {
  const double x[4] = {static_cast<double>(x0), static_cast<double>(x1), static_cast<double>(x1),
                       static_cast<double>(x0)};
  const double y[4] = {static_cast<double>(y0), static_cast<double>(y0), static_cast<double>(y1),
                       static_cast<double>(y1)};
  appendQuad(x, y, target, planes, wholeBox(x0, x1, y0, y1, target), out);
}

// What the fragment shader's test takes: whole numbers below 2^24, which a float holds exactly;
// and the numbers handed to it as varyings below 2^18. A varying the same at every corner comes
// back from the GPU's interpolation within a few units in its last place (2^-21 of it, at
// most, is what this allows), so within an eighth, and the shader rounds it to itself.
constexpr int64_t FloatExact = int64_t{1} << 24;
constexpr int64_t Interpolated = int64_t{1} << 18;
constexpr auto Base = static_cast<int64_t>(CoverageBase);

// The edges of the shader's test for the box of pixels whose first is (left, top), `width` by
// `height`: for each plane, its test c + dcdy * FixedOne * y - dcdx * FixedOne * x > 0 at pixel
// (left + i, top + j) as the shader makes it (glState.h). False where a number of the test would
// not be exact.
bool coverageEdges(const Plane* planes, int count, int64_t left, int64_t top, int64_t width,
                   int64_t height, DrawVertex& v) {
  if (width + height >= FloatExact / Base) return false;
  const auto f = [](int64_t n) { return static_cast<GLfloat>(n); };
  for (int k = 0; k < count; ++k) {
    const Plane& p = planes[k];
    const int64_t a = -p.dcdx, b = p.dcdy;
    if (std::abs(a) >= Interpolated || std::abs(b) >= Interpolated) return false;
    // The test is first + FixedOne * (a * i + b * j) > 0; with first = FixedOne * q + r,
    // 0 <= r < FixedOne, that is q + (r > 0) + a * i + b * j > 0, in whole numbers.
    const int64_t first = p.c + p.dcdy * FixedOne * top - p.dcdx * FixedOne * left;
    int64_t q = floorDivide(first, FixedOne);
    if (first - q * FixedOne > 0) ++q;
    // Beyond what a * i + b * j reaches within the box, q decides alone.
    const int64_t reach = std::abs(a) * (width - 1) + std::abs(b) * (height - 1);
    q = std::clamp(q, -reach - 1, reach + 1);
    const int64_t high = floorDivide(q, Base), low = q - high * Base;
    // The shader's high part: a's and b's high parts times i and j, q's, and the carry from
    // the low part, which is below Base * (width + height).
    const int64_t highReach = std::abs(floorDivide(a, Base)) * (width - 1) +
                              std::abs(floorDivide(b, Base)) * (height - 1) + std::abs(high);
    if (std::abs(high) >= Interpolated || highReach + width + height >= FloatExact) return false;
    v.edges[static_cast<size_t>(k)] = {f(a), f(b), f(high), f(low)};
  }
  return true;
}

// The box of pixels the planes' shape may cover, within the target's; false if none.
bool clampToTarget(const Target& target, int64_t& left, int64_t& top, int64_t& right,
                   int64_t& bottom) {
  left = std::max<int64_t>(left, target.left);
  right = std::min<int64_t>(right, target.right);
  top = std::max<int64_t>(top, target.top);
  bottom = std::min<int64_t>(bottom, target.bottom);
  return left <= right && top <= bottom;
}

// The covered pixels of a convex shape bounded by planes, found a row (or a column) at a time,
// each row's run drawn as a rectangle, and rows with the same run as one.
void appendRuns(const Plane* planes, int count, bool rows, int64_t left, int64_t top, int64_t right,
                int64_t bottom, const Target& target, const Planes& carried,
                std::vector<DrawVertex>& out) {
  const int64_t first = rows ? top : left, last = rows ? bottom : right;
  int64_t runStart = 0, runLow = 0, runHigh = -1;
  const auto emit = [&](int64_t end) {
    if (runLow > runHigh) return;
    if (rows) {
      appendRectangle(runLow, runHigh + 1, runStart, end, target, carried, out);
    } else {
      appendRectangle(runStart, end, runLow, runHigh + 1, target, carried, out);
    }
  };
  for (int64_t line = first; line <= last; ++line) {
    int64_t low = rows ? left : top, high = rows ? right : bottom;
    for (int i = 0; i < count; ++i) {
      const Plane& p = planes[i];
      if (rows) {
        narrow(p.c + p.dcdy * FixedOne * line, -p.dcdx * FixedOne, low, high);
      } else {
        narrow(p.c - p.dcdx * FixedOne * line, p.dcdy * FixedOne, low, high);
      }
    }
    if (low > high) low = 1, high = 0;
    if (low != runLow || high != runHigh) {
      emit(line);
      runStart = line;
      runLow = low;
      runHigh = high;
    }
  }
  emit(last + 1);
}

// llvmpipe's half-edge functions for a closed outline of fixed-point corners, turning the way
// its triangles' do, with the fill rule of a window's framebuffer.
void makePlanes(const int* x, const int* y, int count, Plane* planes) {
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    Plane& p = planes[i];
    p.dcdy = x[i] - x[j];
    p.dcdx = y[i] - y[j];
    p.c = p.dcdx * x[i] - p.dcdy * y[i];
    // Pixels on a left edge, or on a bottom edge, are in.
    if (p.dcdx < 0 || (p.dcdx == 0 && p.dcdy < 0)) ++p.c;
  }
}

// A quad's window corners, for the GPU to cover before the shader's test.
struct Quad {
  double x[4], y[4];
};

// The pixels inside a closed outline of `count` fixed-point corners (four at the most), turning
// the way llvmpipe's triangles do. Where the shader tests coverage exactly, one quad: `around`
// if given (which must hold every pixel centre of the outline at least a quarter of a pixel
// inside it), else the outline's box. Else found a row at a time (or a column, when not `rows`)
// and drawn as rectangles. With `squareWhole`, an outline square to the window (a letter's
// quad, say) is drawn as that one rectangle even where the shader could test it, as a rectangle
// of whole pixels needs no test at each of its pixels; one too thin to hold a pixel centre is
// still its quad, as at a larger size it would be, so that a frame hands over as many quads
// whatever the canvas's size. Lines are never drawn so: among a frame's slanting lines, each
// that lies square would be a draw of its own.
void appendOutline(const int* x, const int* y, int count, bool rows, const Target& target,
                   const Planes& carried, std::vector<DrawVertex>& out, bool squareWhole,
                   const Quad* around = nullptr) {
  Plane planes[4];
  makePlanes(x, y, count, planes);
  const auto [minX, maxX] = std::minmax_element(x, x + count);
  const auto [minY, maxY] = std::minmax_element(y, y + count);
  int64_t left = floorDivide(*minX, FixedOne), top = floorDivide(*minY, FixedOne);
  int64_t right = floorDivide(*maxX, FixedOne) + 1, bottom = floorDivide(*maxY, FixedOne) + 1;
  if (!clampToTarget(target, left, top, right, bottom)) return;
  const bool covers = draw::coversExactly();
  if (covers && squareWhole && std::all_of(planes, planes + count, [](const Plane& p) {
        return p.dcdx == 0 || p.dcdy == 0;
      })) {
    const size_t before = out.size();
    appendRuns(planes, count, rows, left, top, right, bottom, target, carried, out);
    if (out.size() > before) return;
  }
  DrawVertex coverage = wholeBox(left, right + 1, top, bottom + 1, target);
  if (covers &&
      coverageEdges(planes, count, left, top, right - left + 1, bottom - top + 1, coverage)) {
    Quad box;
    const auto d = [](int64_t n) { return static_cast<double>(n); };
    if (around == nullptr) {
      box = {{d(left), d(right + 1), d(right + 1), d(left)},
             {d(top), d(top), d(bottom + 1), d(bottom + 1)}};
      around = &box;
    }
    appendQuad(around->x, around->y, target, carried, coverage, out);
    return;
  }
  appendRuns(planes, count, rows, left, top, right, bottom, target, carried, out);
}

// Corners of a filled primitive in fixed point, rounded half to even, as llvmpipe's SSE code
// rounds them.
void snapCorners(const Vertex* const* v, int count, int* x, int* y) {
  for (int i = 0; i < count; ++i) {
    x[i] = static_cast<int>(std::nearbyint((v[i]->windowX - 0.5f) * static_cast<float>(FixedOne)));
    y[i] = static_cast<int>(std::nearbyint((v[i]->windowY - 0.5f) * static_cast<float>(FixedOne)));
  }
}

// Twice the signed area of the first three corners: negative when they turn clockwise on the
// window.
int64_t turning(const int* x, const int* y) {
  return int64_t{x[0] - x[1]} * (y[2] - y[0]) - int64_t{x[2] - x[0]} * (y[0] - y[1]);
}

}  // namespace

void rasteriseLine(const Vertex& first, const Vertex& second, int width, const Target& target,
                   std::vector<DrawVertex>& out) {
  // Ported from llvmpipe's try_setup_line (non-rectangular lines, half-pixel centres).
  const float dx = first.windowX - second.windowX;
  const float dy = first.windowY - second.windowY;
  if (dx * dx + dy * dy == 0) return;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);

  // llvmpipe has the rules twice, for x-major and y-major lines, each the other's mirror image:
  // here they are written once, along the major axis and across it. A y-major line's rules are
  // an x-major line's with the axes swapped and the major axis turned round (`turn`), which
  // turns the signs of the differences along it; the differences themselves are taken from the
  // window coordinates as they are, a pixel's centre and its edges where they were.
  const auto along = [xMajor](const Vertex& v) { return xMajor ? v.windowX : v.windowY; };
  const auto across = [xMajor](const Vertex& v) { return xMajor ? v.windowY : v.windowX; };
  const float turn = xMajor ? 1.0f : -1.0f;
  const float m1 = along(first), n1 = across(first), m2 = along(second), n2 = across(second);
  const float dm = xMajor ? dx : dy, dn = xMajor ? dy : dx;
  const float dndm = dn / dm;  // dm is never 0: the major axis is the longer
  // How far each end lies from its pixel's centre, along and across.
  const auto fromCentre = [](float f) { return f - std::floor(f) - 0.5f; };
  const float m1diff = fromCentre(m1), n1diff = fromCentre(n1), m2diff = fromCentre(m2);
  float n2diff = fromCentre(n2);
  if (n2diff == -0.5f && dn < 0) n2diff = 0.5f;

  // The diamond-exit rule at the start and at the end.
  const bool drawStart = [&] {
    if (std::fabs(m1diff) + std::fabs(n1diff) < 0.5f) return true;
    if (sign(turn * m1diff) == sign(-turn * dm)) return false;
    if (sign(-turn * n1diff) != sign(turn * dn)) return true;
    const float crossing = fraction(n1) + m1diff * dndm;
    return crossing < 1.0f && crossing > 0.0f;
  }();
  const bool drawEnd = [&] {
    if (std::fabs(m2diff) + std::fabs(n2diff) < 0.5f) return false;
    if (sign(turn * m2diff) != sign(-turn * dm)) return false;
    if (sign(-turn * n2diff) == sign(turn * dn)) return true;
    const float crossing = fraction(n2) + m2diff * dndm;
    // A y-major line's end takes the crossing on the pixel's corner too, as llvmpipe's does.
    return crossing < 1.0f && (crossing > 0.0f || (!xMajor && crossing == 0.0f));
  }();

  // Whether the plain parallelogram already takes the end pixels; if not as wanted, its ends
  // move by half a pixel along the line. It is built on its ends swapped, when need be, so
  // that it runs the same way always.
  const bool willDrawStart = sign(-turn * m1diff) != sign(turn * dm);
  const bool willDrawEnd = (sign(turn * m2diff) == sign(-turn * dm)) || m2diff == 0;
  float am = m1, an = n1, bm = m2, bn = n2;
  float offset = 0, offsetEnd = 0;  // along the line, at a and at b
  if (turn * dm < 0) {
    std::swap(am, bm);
    std::swap(an, bn);
    if (willDrawStart != drawStart) offsetEnd = static_cast<float>(-m1diff - turn * 0.5);
    if (willDrawEnd != drawEnd) offset = static_cast<float>(-m2diff - turn * 0.5);
  } else {
    if (willDrawStart != drawStart) offset = static_cast<float>(-m1diff + turn * 0.5);
    if (willDrawEnd != drawEnd) offsetEnd = static_cast<float>(-m2diff + turn * 0.5);
  }

  // The parallelogram's corners in fixed point: its ends' along the line, each end widened
  // across it.
  constexpr float PixelOffset = 0.5f;
  const int fixedWidth = std::max(1, width) * FixedOne;
  const int aAlong = snap(am + offset - PixelOffset);
  const int bAlong = snap(bm + offsetEnd - PixelOffset);
  const float offsetAcross = offset * dndm, offsetEndAcross = offsetEnd * dndm;
  const int aAcross = snap(an + offsetAcross - PixelOffset);
  const int bAcross = snap(bn + offsetEndAcross - PixelOffset);
  const int corners[4][2] = {{aAlong, aAcross - fixedWidth / 2},
                             {bAlong, bAcross - fixedWidth / 2},
                             {bAlong, bAcross + fixedWidth / 2},
                             {aAlong, aAcross + fixedWidth / 2}};
  int x[4], y[4];
  for (size_t i = 0; i < 4; ++i) {
    x[i] = corners[i][xMajor ? 0 : 1];
    y[i] = corners[i][xMajor ? 1 : 0];
  }

  // For the shader, the parallelogram grown by half a pixel each way, along the line and across
  // it: its edges lie half a pixel from the parallelogram's along one axis, so at least 0.35 of
  // a pixel from any of its pixel centres, beyond where any GPU snaps a corner to. Every pixel
  // the grown quad adds is one the shader tests and throws away, so it grows no more than that.
  const double step = bAlong >= aAlong ? 0.5 * FixedOne : -0.5 * FixedOne;
  const double slope =
      bAlong != aAlong ? static_cast<double>(bAcross - aAcross) / (bAlong - aAlong) : 0.0;
  const double reach = 0.5 * (fixedWidth + FixedOne);
  const double grown[4][2] = {{aAlong - step, aAcross - step * slope - reach},
                              {bAlong + step, bAcross + step * slope - reach},
                              {bAlong + step, bAcross + step * slope + reach},
                              {aAlong - step, aAcross - step * slope + reach}};
  Quad around;
  for (size_t i = 0; i < 4; ++i) {
    around.x[i] = grown[i][xMajor ? 0 : 1] / FixedOne + 0.5;
    around.y[i] = grown[i][xMajor ? 1 : 0] / FixedOne + 0.5;
  }

  // Its pixels: a run along the major axis in each row (x-major) or column (y-major) it crosses.
  appendOutline(x, y, 4, xMajor, target, linePlanes(first, second, xMajor), out, false, &around);
}

void rasteriseTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2, const Target& target,
                       std::vector<DrawVertex>& out) {
  // Ported from llvmpipe's triangle setup: corners in fixed point, turned counter-clockwise,
  // three half-edge functions.
  const Vertex* v[3] = {&v0, &v1, &v2};
  int x[3], y[3];
  snapCorners(v, 3, x, y);
  const int64_t area = turning(x, y);
  if (area == 0) return;
  if (area < 0) {
    std::swap(x[0], x[1]);
    std::swap(y[0], y[1]);
  }
  appendOutline(x, y, 3, true, target, trianglePlanes(v0, v1, v2), out, false);
}

void rasteriseRectangle(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d,
                        const Target& target, std::vector<DrawVertex>& out) {
  const Vertex* v[4] = {&a, &b, &c, &d};
  int x[4], y[4];
  snapCorners(v, 4, x, y);
  const int64_t area = turning(x, y);
  if (area == 0) return;
  if (area < 0) {
    std::swap(x[0], x[2]);
    std::swap(y[0], y[2]);
  }
  appendOutline(x, y, 4, true, target, trianglePlanes(a, b, d), out, true);
}

void rasterisePoint(const Vertex& v, int size, const Target& target, std::vector<DrawVertex>& out) {
  // GL's legacy points, as llvmpipe draws them: a square of whole pixels around the pixel the
  // point falls in (the bottom-edge rule takes a point on a pixel edge down a row).
  const int width = std::max(1, size);
  const int64_t x0 = snap(v.windowX);
  const int64_t y0 = snap(v.windowY) - 1;
  int64_t left, top;
  if (width == 1) {
    left = floorDivide(x0, FixedOne);
    top = floorDivide(y0, FixedOne);
  } else if (width % 2 == 1) {
    left = floorDivide(x0, FixedOne) - (width - 1) / 2;
    top = floorDivide(y0, FixedOne) - (width - 1) / 2;
  } else {
    left = floorDivide(x0 + FixedOne / 2, FixedOne) - width / 2;
    top = floorDivide(y0 + FixedOne / 2, FixedOne) - width / 2;
  }
  const int64_t x1 = std::min<int64_t>(left + width - 1, target.right);
  const int64_t y1 = std::min<int64_t>(top + width - 1, target.bottom);
  left = std::max<int64_t>(left, target.left);
  top = std::max<int64_t>(top, target.top);
  if (left > x1 || top > y1) return;
  appendRectangle(left, x1 + 1, top, y1 + 1, target, linePlanes(v, v, true), out);
}

}  // namespace engine::web::gl
