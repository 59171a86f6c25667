/*
 * Checks the vector and matrix arithmetic on small inputs whose results can be worked out by hand.
 * A rotation is judged by where it sends an axis vector, so those tests rest on the product of a
 * Mat33 and a Float3, which has a test of its own. Each test builds its own values and shares no
 * state with the others.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Float3.h"
#include "math/M12f.h"
#include "math/Mat33.h"

namespace {

constexpr float HalfPi = 1.5707963f;

// A tolerance of 0 demands exact values, fit for small whole numbers; the default leaves room for
// HalfPi being rounded, which puts its cosine slightly off 0.
void expectNear(const Float3& actual, const Float3& expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Float3, NormalizeScalesToUnitLengthAndRefusesZero) {
  Float3 v(3, 4, 0);
  EXPECT_EQ(v.normalize(), 0);
  expectNear(v, {0.6f, 0.8f, 0.0f});

  // A vector without a direction is refused with -1 and must come back as it was, not as NaN from
  // a division by 0.
  Float3 zero;
  EXPECT_EQ(zero.normalize(), -1);
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  EXPECT_EQ(zero.z, 0.0f);
}

TEST(Float3, ArithmeticAndLengthSquared) {
  EXPECT_EQ(Float3(1, 2, 2).lengthSquared(), 9.0f);
  Float3 a(1, 2, 3);
  a += Float3(1, 1, 1);
  a *= 2.0f;
  expectNear(a, {4, 6, 8}, 0);
  expectNear(a - Float3(4, 6, 8), {0, 0, 0}, 0);
  expectNear(Float3(1, -1, 0.5f) * 4.0f + Float3(0, 1, 0), {4, -3, 2}, 0);
  EXPECT_EQ(a.data(), &a.x);
}

TEST(Mat33, ActsOnColumnVectorsInColumnMajorOrder) {
  Mat33 r;
  for (int i = 0; i < 9; ++i) r.m[i] = static_cast<float>(i + 1);
  // Columns (1,2,3), (4,5,6), (7,8,9): R * (0,1,0) is the second column.
  expectNear(r * Float3(0, 1, 0), {4, 5, 6}, 0);
  // Adds up each row across the three columns: 1+4+7, 2+5+8, 3+6+9.
  expectNear(r * Float3(1, 1, 1), {12, 15, 18}, 0);
}

TEST(Mat33, SetFromAnglesTurnsAboutXThenYThenZ) {
  Mat33 z;
  z.setFromAngles({0, 0, HalfPi});
  expectNear(z * Float3(0, 1, 0), {-1, 0, 0});
  expectNear(z * Float3(1, 0, 0), {0, 1, 0});  // +x turns towards +y

  Mat33 xz;
  xz.setFromAngles({HalfPi, 0, HalfPi});
  expectNear(xz * Float3(0, 1, 0), {0, 0, 1});  // z first would give (-1, 0, 0)

  Mat33 y;
  y.setFromAngles({0, HalfPi, 0});
  expectNear(y * Float3(1, 0, 0), {0, 0, -1});
}

TEST(Mat33, InPlaceProductMultipliesFromTheRightAndMaySquareItself) {
  Mat33 quarter;
  quarter.setFromAngles({0, 0, HalfPi});
  Mat33 r = quarter;
  // Both operands are one matrix, so writing into r before its old values have all been read would
  // spoil the product.
  r *= r;  // two quarter turns
  expectNear(r * Float3(1, 0, 0), {-1, 0, 0});

  Mat33 tilt;
  tilt.setFromAngles({HalfPi, 0, 0});
  Mat33 combined = quarter;
  combined *= tilt;  // quarter * tilt: the tilt acts first
  expectNear(combined * Float3(0, 1, 0), quarter * (tilt * Float3(0, 1, 0)));
}

TEST(M12f, SetIdentityOverwritesAllTwelveFloats) {
  M12f m;
  // The 7s show up a float that setIdentity leaves unwritten.
  for (int i = 0; i < 12; ++i) m.data()[i] = 7.0f;
  m.setIdentity();
  const float expected[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m.data()[i], expected[i]) << "float " << i;
}

}  // namespace
