/*
 * Multiplies matrices and builds rotations from angles in radians, all in column-major order.
 */
#include "math/Mat33.h"

#include <cmath>

Mat33 Mat33::operator*(const Mat33& b) const {
  // A separate result keeps both operands readable until the last entry, which multiplying R by
  // itself needs.
  Mat33 product;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Entry (1, 2) goes to m[7]: row 1 of this matrix times column 2 of b.
      product.m[i + 3 * j] = at(i, 0) * b.at(0, j) + at(i, 1) * b.at(1, j) + at(i, 2) * b.at(2, j);
    }
  }
  return product;
}

namespace {

// Columns written out: each rotation is given as its three columns.
Mat33 fromColumns(const Float3& a, const Float3& b, const Float3& c) {
  Mat33 r;
  const Float3* columns[3] = {&a, &b, &c};
  for (int j = 0; j < 3; ++j) {
    r.m[3 * j] = columns[j]->x;
    r.m[3 * j + 1] = columns[j]->y;
    r.m[3 * j + 2] = columns[j]->z;
  }
  return r;
}

}  // namespace

void Mat33::setFromAngles(const Float3& angles) {
  float sx = std::sin(angles.x), cx = std::cos(angles.x);
  float sy = std::sin(angles.y), cy = std::cos(angles.y);
  float sz = std::sin(angles.z), cz = std::cos(angles.z);
  // Each column is where one axis lands: a quarter turn about z sends x to (0, 1, 0).
  Mat33 rx = fromColumns({1, 0, 0}, {0, cx, sx}, {0, -sx, cx});
  Mat33 ry = fromColumns({cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy});
  Mat33 rz = fromColumns({cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1});
  *this = (rz * ry) * rx;
}
