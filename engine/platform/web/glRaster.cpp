// Lines and points as the desktop draws them. WebGL draws lines one pixel wide only, and a
// GPU's own rules for a line's ends differ from the desktop's, so lines are rasterised here, by
// the rules of Mesa's llvmpipe (lp_setup_line.c: the diamond-exit rule at the ends, widened
// along the minor axis, the same fixed point with 8 bits under the pixel), and handed to WebGL as
// rectangles of whole pixels: a rectangle's edges lie halfway between pixel centres, so every
// GPU covers exactly its pixels.
//
// Coordinates are llvmpipe's: window pixels with x to the right and y down from the top of the
// framebuffer, pixel (i, j) centred on (i + 0.5, j + 0.5).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/platform/web/glState.h"

namespace engine::web::gl {
namespace {

constexpr int FixedOrder = 8;  // bits of fixed point under a pixel
constexpr int FixedOne = 1 << FixedOrder;

// llvmpipe's rounding: halves away from zero.
int roundToInt(float f) {
  return f >= 0.0f ? static_cast<int>(f + 0.5f) : static_cast<int>(f - 0.5f);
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

// A value carried along a line: where it is at the line's start and its change per pixel
// along the major axis.
struct Carried {
  float start, perPixel;
  float at(float position) const { return start + perPixel * position; }
};

struct LineAttributes {
  Carried r, g, b, a, s, t, z;
  float origin;  // the major axis' coordinate the values start from
};

LineAttributes attributesOf(const Vertex& from, const Vertex& to, bool xMajor) {
  const float p0 = xMajor ? from.windowX : from.windowY;
  const float p1 = xMajor ? to.windowX : to.windowY;
  const float span = p1 - p0;
  const auto carry = [span](float a0, float a1) {
    return Carried{a0, span != 0 ? (a1 - a0) / span : 0.0f};
  };
  const auto colour = [&carry, &from, &to](size_t i) {
    return carry(static_cast<float>(from.colour[i]), static_cast<float>(to.colour[i]));
  };
  return {colour(0),
          colour(1),
          colour(2),
          colour(3),
          carry(from.texCoord[0], to.texCoord[0]),
          carry(from.texCoord[1], to.texCoord[1]),
          carry(from.depth, to.depth),
          p0};
}

GLubyte toByte(float v) { return static_cast<GLubyte>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

// The pixels [x0, x1) x [y0, y1) (y down) as two triangles in clip coordinates, the values
// carried taken at the rectangle's corners along the major axis.
void appendRectangle(int x0, int x1, int y0, int y1, const Target& target,
                     const LineAttributes& values, bool xMajor, std::vector<DrawVertex>& out) {
  const auto corner = [&](int x, int y) {
    const float along = static_cast<float>(xMajor ? x : y) - values.origin;
    DrawVertex v;
    v.position = {(static_cast<float>(x) - target.translateX) / target.scaleX,
                  (static_cast<float>(y) - target.translateY) / target.scaleY, values.z.at(along),
                  1.0f};
    v.colour = {toByte(values.r.at(along)), toByte(values.g.at(along)), toByte(values.b.at(along)),
                toByte(values.a.at(along))};
    v.texCoord = {values.s.at(along), values.t.at(along)};
    return v;
  };
  const DrawVertex a = corner(x0, y0), b = corner(x1, y0), c = corner(x1, y1), d = corner(x0, y1);
  out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace

void rasteriseLine(const Vertex& first, const Vertex& second, int width, const Target& target,
                   std::vector<DrawVertex>& out) {
  // Ported from llvmpipe's try_setup_line (non-rectangular lines, half-pixel centres).
  const float v1x = first.windowX, v1y = first.windowY;
  const float v2x = second.windowX, v2y = second.windowY;
  float dx = v1x - v2x;
  float dy = v1y - v2y;
  if (dx * dx + dy * dy == 0) return;

  constexpr float PixelOffset = 0.5f;
  float xOffset = 0, yOffset = 0, xOffsetEnd = 0, yOffsetEnd = 0;
  float x1diff = v1x - std::floor(v1x) - 0.5f;
  float y1diff = v1y - std::floor(v1y) - 0.5f;
  float x2diff = v2x - std::floor(v2x) - 0.5f;
  float y2diff = v2y - std::floor(v2y) - 0.5f;
  const int fixedWidth = std::max(1, width) * FixedOne;
  bool drawStart, drawEnd;
  // The vertices the parallelogram is built on, swapped so that one runs the same way always.
  float ax = v1x, ay = v1y, bx = v2x, by = v2y;
  int x[4], y[4];
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  if (xMajor) {
    const float dydx = dy / dx;
    if (y2diff == -0.5f && dy < 0) y2diff = 0.5f;
    // The diamond-exit rule at the start and at the end.
    if (std::fabs(x1diff) + std::fabs(y1diff) < 0.5f) {
      drawStart = true;
    } else if (sign(x1diff) == sign(-dx)) {
      drawStart = false;
    } else if (sign(-y1diff) != sign(dy)) {
      drawStart = true;
    } else {
      const float crossing = fraction(v1y) + x1diff * dydx;
      drawStart = crossing < 1.0f && crossing > 0.0f;
    }
    if (std::fabs(x2diff) + std::fabs(y2diff) < 0.5f) {
      drawEnd = false;
    } else if (sign(x2diff) != sign(-dx)) {
      drawEnd = false;
    } else if (sign(-y2diff) == sign(dy)) {
      drawEnd = true;
    } else {
      const float crossing = fraction(v2y) + x2diff * dydx;
      drawEnd = crossing < 1.0f && crossing > 0.0f;
    }
    // Whether the plain parallelogram already takes the end pixels; if not as wanted, its ends
    // move by half a pixel along the line.
    const bool willDrawStart = sign(-x1diff) != sign(dx);
    const bool willDrawEnd = (sign(x2diff) == sign(-dx)) || x2diff == 0;
    if (dx < 0) {
      std::swap(ax, bx);
      std::swap(ay, by);
      if (willDrawStart != drawStart) {
        xOffsetEnd = static_cast<float>(-x1diff - 0.5);
        yOffsetEnd = xOffsetEnd * dydx;
      }
      if (willDrawEnd != drawEnd) {
        xOffset = static_cast<float>(-x2diff - 0.5);
        yOffset = xOffset * dydx;
      }
    } else {
      if (willDrawStart != drawStart) {
        xOffset = static_cast<float>(-x1diff + 0.5);
        yOffset = xOffset * dydx;
      }
      if (willDrawEnd != drawEnd) {
        xOffsetEnd = static_cast<float>(-x2diff + 0.5);
        yOffsetEnd = xOffsetEnd * dydx;
      }
    }
    x[0] = x[3] = snap(ax + xOffset - PixelOffset);
    x[1] = x[2] = snap(bx + xOffsetEnd - PixelOffset);
    y[0] = snap(ay + yOffset - PixelOffset) - fixedWidth / 2;
    y[1] = snap(by + yOffsetEnd - PixelOffset) - fixedWidth / 2;
    y[2] = snap(by + yOffsetEnd - PixelOffset) + fixedWidth / 2;
    y[3] = snap(ay + yOffset - PixelOffset) + fixedWidth / 2;
  } else {
    const float dxdy = dx / dy;
    if (x2diff == -0.5f && dx < 0) x2diff = 0.5f;
    if (std::fabs(x1diff) + std::fabs(y1diff) < 0.5f) {
      drawStart = true;
    } else if (sign(-y1diff) == sign(dy)) {
      drawStart = false;
    } else if (sign(x1diff) != sign(-dx)) {
      drawStart = true;
    } else {
      const float crossing = fraction(v1x) + y1diff * dxdy;
      drawStart = crossing < 1.0f && crossing > 0.0f;
    }
    if (std::fabs(x2diff) + std::fabs(y2diff) < 0.5f) {
      drawEnd = false;
    } else if (sign(-y2diff) != sign(dy)) {
      drawEnd = false;
    } else if (sign(x2diff) == sign(-dx)) {
      drawEnd = true;
    } else {
      const float crossing = fraction(v2x) + y2diff * dxdy;
      drawEnd = crossing < 1.0f && crossing >= 0.0f;
    }
    const bool willDrawStart = sign(y1diff) == sign(dy);
    const bool willDrawEnd = (sign(-y2diff) == sign(dy)) || y2diff == 0;
    if (dy > 0) {
      std::swap(ax, bx);
      std::swap(ay, by);
      if (willDrawStart != drawStart) {
        yOffsetEnd = static_cast<float>(-y1diff + 0.5);
        xOffsetEnd = yOffsetEnd * dxdy;
      }
      if (willDrawEnd != drawEnd) {
        yOffset = static_cast<float>(-y2diff + 0.5);
        xOffset = yOffset * dxdy;
      }
    } else {
      if (willDrawStart != drawStart) {
        yOffset = static_cast<float>(-y1diff - 0.5);
        xOffset = yOffset * dxdy;
      }
      if (willDrawEnd != drawEnd) {
        yOffsetEnd = static_cast<float>(-y2diff - 0.5);
        xOffsetEnd = yOffsetEnd * dxdy;
      }
    }
    x[0] = snap(ax + xOffset - PixelOffset) - fixedWidth / 2;
    x[1] = snap(bx + xOffsetEnd - PixelOffset) - fixedWidth / 2;
    x[2] = snap(bx + xOffsetEnd - PixelOffset) + fixedWidth / 2;
    x[3] = snap(ax + xOffset - PixelOffset) + fixedWidth / 2;
    y[0] = y[3] = snap(ay + yOffset - PixelOffset);
    y[1] = y[2] = snap(by + yOffsetEnd - PixelOffset);
  }

  // The bounding box in pixels, inclusive, by the bottom-edge rule a window's framebuffer has.
  const auto [minX, maxX] = std::minmax({x[0], x[1], x[2], x[3]});
  const auto [minY, maxY] = std::minmax({y[0], y[1], y[2], y[3]});
  const int64_t left = std::max<int64_t>(floorDivide(minX + FixedOne - 1, FixedOne), target.left);
  const int64_t right =
      std::min<int64_t>(floorDivide(maxX + FixedOne - 1, FixedOne) - 1, target.right);
  const int64_t top = std::max<int64_t>(floorDivide(minY + FixedOne, FixedOne), target.top);
  const int64_t bottom =
      std::min<int64_t>(floorDivide(maxY + FixedOne, FixedOne) - 1, target.bottom);
  if (left > right || top > bottom) return;

  Plane planes[4];
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    Plane& p = planes[i];
    p.dcdy = x[i] - x[j];
    p.dcdx = y[i] - y[j];
    p.c = p.dcdx * x[i] - p.dcdy * y[i];
    // The fill rule: pixels on a left edge, or on a bottom edge, are in.
    if (p.dcdx < 0 || (p.dcdx == 0 && p.dcdy < 0)) ++p.c;
  }

  // A run of pixels along the major axis for each row (x-major) or column (y-major) crossed.
  const LineAttributes values = attributesOf(first, second, xMajor);
  if (xMajor) {
    for (int64_t row = top; row <= bottom; ++row) {
      int64_t low = left, high = right;
      for (const Plane& p : planes) {
        narrow(p.c + p.dcdy * FixedOne * row, -p.dcdx * FixedOne, low, high);
      }
      if (low <= high) {
        appendRectangle(static_cast<int>(low), static_cast<int>(high + 1), static_cast<int>(row),
                        static_cast<int>(row + 1), target, values, true, out);
      }
    }
  } else {
    for (int64_t column = left; column <= right; ++column) {
      int64_t low = top, high = bottom;
      for (const Plane& p : planes) {
        narrow(p.c - p.dcdx * FixedOne * column, p.dcdy * FixedOne, low, high);
      }
      if (low <= high) {
        appendRectangle(static_cast<int>(column), static_cast<int>(column + 1),
                        static_cast<int>(low), static_cast<int>(high + 1), target, values, false,
                        out);
      }
    }
  }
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
  appendRectangle(static_cast<int>(left), static_cast<int>(x1 + 1), static_cast<int>(top),
                  static_cast<int>(y1 + 1), target, attributesOf(v, v, true), true, out);
}

}  // namespace engine::web::gl
