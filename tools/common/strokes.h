// The geometry the font and icon generators draw with: a stroke's straight pieces, how far a
// point is from one, and the box a piece reaches over. Plain doubles, so both tools' pixels
// depend on nothing but these sums, done in this order.
#pragma once

#include <cmath>

namespace raster {

struct Point {
  double x;
  double y;
};

struct Segment {
  Point a;
  Point b;
};

// The square of the distance from p to the nearest point of s; a segment of no length is its
// point.
inline double distanceSquared(const Segment& s, Point p) {
  double dx = s.b.x - s.a.x;
  double dy = s.b.y - s.a.y;
  double px = p.x - s.a.x;
  double py = p.y - s.a.y;
  double lengthSquared = dx * dx + dy * dy;
  double t = lengthSquared > 0 ? (px * dx + py * dy) / lengthSquared : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  double ex = px - t * dx;
  double ey = py - t * dy;
  return ex * ex + ey * ey;
}

inline double distance(const Segment& s, Point p) { return std::sqrt(distanceSquared(s, p)); }

// An upright box, x to the right and y down.
struct Box {
  double left;
  double right;
  double top;
  double bottom;

  bool contains(Point p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
  // Whether the box meets the rectangle from (x0, y0) to (x1, y1), edges included.
  bool meets(double x0, double y0, double x1, double y1) const {
    return left <= x1 && right >= x0 && top <= y1 && bottom >= y0;
  }
};

// Where a pen reaching this far from s's centre line can ink: s's box grown by reach on every
// side.
inline Box reachOf(const Segment& s, double reach) {
  return {std::fmin(s.a.x, s.b.x) - reach, std::fmax(s.a.x, s.b.x) + reach,
          std::fmin(s.a.y, s.b.y) - reach, std::fmax(s.a.y, s.b.y) + reach};
}

}  // namespace raster
