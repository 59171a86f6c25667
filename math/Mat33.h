// A rotation: nine 32-bit floats in column-major order, acting on column vectors
// (v' = R * v). Entry (row i, column j) is m[i + 3 * j].
#pragma once

#include "math/Float3.h"

struct Mat33 {
  float m[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

  float at(int row, int column) const { return m[row + 3 * column]; }

  Float3 operator*(const Float3& v) const {
    return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
            m[2] * v.x + m[5] * v.y + m[8] * v.z};
  }
  Mat33 operator*(const Mat33& b) const;
  // R becomes R * b; b may be R itself.
  void operator*=(const Mat33& b) { *this = *this * b; }

  // R becomes Rz(angles.z) * Ry(angles.y) * Rx(angles.x): turns about x first, then y, then z.
  void setFromAngles(const Float3& angles);
};

static_assert(sizeof(Mat33) == 9 * sizeof(float), "the engine reads Mat33 as nine floats");
