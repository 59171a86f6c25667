// Collision queries: a segment against a sphere, and a swept sphere against a placed mesh.
// Everything is worked in double so that grazes at whole-number distances come out exact.

#include <cmath>
#include <cstddef>

#include "engine/qe.h"

namespace {

struct Vec3 {
  double x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 load(const float* p) { return {p[0], p[1], p[2]}; }

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Parameter of the point of segment p + t*d nearest to q. A point segment answers 0.
double nearestOnSegment(Vec3 p, Vec3 d, Vec3 q) {
  const double len2 = dot(d, d);
  return len2 > 0.0 ? clamp01(dot(q - p, d) / len2) : 0.0;
}

// The closest approach found so far: squared distance and the parameter on the moving segment.
struct Approach {
  double dist2 = INFINITY;
  double t = 0.0;

  void offer(double candidateDist2, double candidateT) {
    // On a tie the earlier moment wins, so a sphere sliding along a face reports first contact.
    if (candidateDist2 < dist2 || (candidateDist2 == dist2 && candidateT < t)) {
      dist2 = candidateDist2;
      t = candidateT;
    }
  }
};

// Closest approach of segment p + s*d to segment q + u*e; the parameter kept is s.
void offerSegmentSegment(Approach& best, Vec3 p, Vec3 d, Vec3 q, Vec3 e) {
  const Vec3 r = p - q;
  const double a = dot(d, d), b = dot(d, e), c = dot(d, r), ee = dot(e, e), f = dot(e, r);
  double s = 0.0, u = 0.0;
  if (ee <= 0.0) {
    s = nearestOnSegment(p, d, q);
  } else if (a <= 0.0) {
    u = clamp01(f / ee);
  } else {
    const double denom = a * ee - b * b;
    // Parallel (or nearly): any s will do, the clamping below finds the matching pair.
    s = denom > 1e-12 * a * ee ? clamp01((b * f - c * ee) / denom) : 0.0;
    u = (b * s + f) / ee;
    if (u < 0.0) {
      u = 0.0;
      s = clamp01(-c / a);
    } else if (u > 1.0) {
      u = 1.0;
      s = clamp01((b - c) / a);
    }
  }
  const Vec3 gap = (p + s * d) - (q + u * e);
  best.offer(dot(gap, gap), s);
}

// One face of the mesh, with its corners placed in the world on demand.
class PlacedFace {
 public:
  PlacedFace(const float* m12, const float* vertices, const int* indices, int count)
      : m_(m12), vertices_(vertices), indices_(indices), count_(count) {}

  int count() const { return count_; }

  Vec3 corner(int k) const {
    const Vec3 v = load(vertices_ + 3 * static_cast<std::ptrdiff_t>(indices_[k % count_]));
    const float* m = m_;
    return {m[0] + m[3] * v.x + m[6] * v.y + m[9] * v.z,
            m[1] + m[4] * v.x + m[7] * v.y + m[10] * v.z,
            m[2] + m[5] * v.x + m[8] * v.y + m[11] * v.z};
  }

  // Newell's normal: follows the winding either way and stays sound for near-slivers.
  Vec3 normal() const {
    Vec3 n{0.0, 0.0, 0.0};
    for (int k = 0; k < count_; ++k) {
      const Vec3 a = corner(k), b = corner(k + 1);
      n = n + Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    return n;
  }

  // Whether p, dropped onto the face's plane along n, lands on the filled polygon.
  bool covers(Vec3 p, Vec3 n) const {
    for (int k = 0; k < count_; ++k) {
      const Vec3 a = corner(k), b = corner(k + 1);
      if (dot(cross(b - a, p - a), n) < 0.0) return false;
    }
    return true;
  }

 private:
  const float* m_;
  const float* vertices_;
  const int* indices_;
  int count_;
};

// The parts of the polygon's interior the segment can be nearest to: a crossing, or an end
// hovering over the face. Edges are handled apart, so a collapsed (zero-normal) face skips this.
void offerInterior(Approach& best, const PlacedFace& face, Vec3 p, Vec3 d) {
  const Vec3 n = face.normal();
  const double n2 = dot(n, n);
  if (!(n2 > 0.0)) return;
  const Vec3 origin = face.corner(0);
  const double hs = dot(n, p - origin), he = dot(n, p + d - origin);
  if (((hs <= 0.0 && he >= 0.0) || (hs >= 0.0 && he <= 0.0)) && hs != he) {
    const double t = hs / (hs - he);
    if (face.covers(p + t * d, n)) best.offer(0.0, t);
  }
  if (face.covers(p, n)) best.offer(hs * hs / n2, 0.0);
  if (face.covers(p + d, n)) best.offer(he * he / n2, 1.0);
}

Approach approachFace(const PlacedFace& face, Vec3 p, Vec3 d) {
  Approach best;
  offerInterior(best, face, p, d);
  for (int k = 0; k < face.count(); ++k) {
    const Vec3 a = face.corner(k);
    offerSegmentSegment(best, p, d, a, face.corner(k + 1) - a);
  }
  return best;
}

bool indicesValid(const int* indices, int count, int vertexCount) {
  for (int k = 0; k < count; ++k) {
    if (indices[k] < 0 || indices[k] >= vertexCount) return false;
  }
  return true;
}

}  // namespace

int qeColSegSphere(float* hitFraction, float* hitPoint, unsigned /*flags*/, const float* start,
                   const float* end, const float* centre, float radiusSquared) {
  if (start == nullptr || end == nullptr || centre == nullptr) return -1;
  const Vec3 p = load(start), d = load(end) - p, c = load(centre);
  const double t = nearestOnSegment(p, d, c);
  const Vec3 nearest = p + t * d;
  const Vec3 gap = nearest - c;
  // Written as a negated comparison so that a NaN anywhere reads as a miss.
  if (!(dot(gap, gap) <= static_cast<double>(radiusSquared))) return -1;
  if (hitFraction != nullptr) *hitFraction = static_cast<float>(t);
  if (hitPoint != nullptr) {
    hitPoint[0] = static_cast<float>(nearest.x);
    hitPoint[1] = static_cast<float>(nearest.y);
    hitPoint[2] = static_cast<float>(nearest.z);
  }
  return 0;
}

int qeColSweptSphere(float* hitFraction, const float* start, const float* end, float radius,
                     const float* m12, int vertexCount, int faceCount, const float* vertices,
                     const int* faces) {
  if (start == nullptr || end == nullptr || m12 == nullptr || vertices == nullptr ||
      faces == nullptr || vertexCount < 0 || faceCount < 0 || !(radius >= 0.0f)) {
    return -1;
  }
  const Vec3 p = load(start), d = load(end) - p;
  const double radius2 = static_cast<double>(radius) * radius;
  const int* cursor = faces;
  for (int f = 0; f < faceCount; ++f) {
    const int count = *cursor++;
    if (count < 0) return -1;  // the rest of the list cannot be walked
    const int* indices = cursor;
    cursor += count;
    if (count < 3 || !indicesValid(indices, count, vertexCount)) continue;
    const Approach best = approachFace(PlacedFace(m12, vertices, indices, count), p, d);
    if (best.dist2 <= radius2) {
      if (hitFraction != nullptr) *hitFraction = static_cast<float>(best.t);
      return 0;
    }
  }
  return -1;
}
