#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/qe.h"

namespace {

using P3 = std::array<float, 3>;
using M12 = std::array<float, 12>;

// --- Segment against sphere -----------------------------------------------------------

struct SegSphereCase {
  const char* name;
  P3 start, end, centre;
  float radiusSquared;
  bool hit;
};

class SegSphere : public testing::TestWithParam<SegSphereCase> {};

TEST_P(SegSphere, HitOrMiss) {
  const SegSphereCase& c = GetParam();
  EXPECT_EQ(qeColSegSphere(nullptr, nullptr, 0, c.start.data(), c.end.data(), c.centre.data(),
                           c.radiusSquared),
            c.hit ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegSphere,
    testing::Values(SegSphereCase{"ClearMiss", {-5, 10, 0}, {5, 10, 0}, {0, 0, 0}, 9, false},
                    SegSphereCase{"GrazeAtRadius", {-5, 3, 0}, {5, 3, 0}, {0, 0, 0}, 9, true},
                    SegSphereCase{"JustOutside", {-5, 3, 0}, {5, 3, 0}, {0, 0, 0}, 8.99f, false},
                    // Both ends far outside: only the sweep between them touches.
                    SegSphereCase{"TunnelsThrough", {-100, 0, 0}, {100, 0, 0}, {0, 0, 0}, 1, true},
                    // The line through the segment passes the centre; the segment stops 5 short.
                    SegSphereCase{"StopsShort", {5, 0, 0}, {10, 0, 0}, {0, 0, 0}, 16, false},
                    SegSphereCase{"OffAxisGraze", {1, 2, -7}, {1, 2, 7}, {1, 5, 4}, 9, true},
                    SegSphereCase{"PointInside", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, 4, true},
                    SegSphereCase{"PointOnSurface", {0, 0, 2}, {0, 0, 2}, {0, 0, 0}, 4, true},
                    SegSphereCase{"PointOutside", {3, 0, 0}, {3, 0, 0}, {0, 0, 0}, 4, false},
                    SegSphereCase{
                        "NegativeRadiusSquared", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, -1, false}),
    [](const testing::TestParamInfo<SegSphereCase>& testInfo) { return testInfo.param.name; });

TEST(SegSphereReport, FractionAndPointOfClosestApproach) {
  const P3 start{0, 0, 0}, end{10, 0, 0}, centre{3, 1, 0};
  float t = -1;
  P3 point{-1, -1, -1};
  ASSERT_EQ(qeColSegSphere(&t, point.data(), 0, start.data(), end.data(), centre.data(), 4), 0);
  EXPECT_FLOAT_EQ(t, 0.3f);
  EXPECT_FLOAT_EQ(point[0], 3);
  EXPECT_FLOAT_EQ(point[1], 0);
  EXPECT_FLOAT_EQ(point[2], 0);
}

TEST(SegSphereReport, PointSegmentReportsItsOwnPosition) {
  const P3 at{1, 2, 3}, centre{1, 2, 4};
  float t = -1;
  P3 point{};
  ASSERT_EQ(qeColSegSphere(&t, point.data(), 0, at.data(), at.data(), centre.data(), 1), 0);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(point, at);
}

TEST(SegSphereReport, MissLeavesOutputsAlone) {
  const P3 start{0, 5, 0}, end{1, 5, 0}, centre{0, 0, 0};
  float t = -1;
  P3 point{7, 7, 7};
  EXPECT_EQ(qeColSegSphere(&t, point.data(), 0, start.data(), end.data(), centre.data(), 1), -1);
  EXPECT_EQ(t, -1);
  EXPECT_EQ(point, (P3{7, 7, 7}));
}

TEST(SegSphereReport, NullPointsAreAMiss) {
  const P3 p{0, 0, 0};
  EXPECT_EQ(qeColSegSphere(nullptr, nullptr, 0, nullptr, p.data(), p.data(), 1), -1);
  EXPECT_EQ(qeColSegSphere(nullptr, nullptr, 0, p.data(), nullptr, p.data(), 1), -1);
  EXPECT_EQ(qeColSegSphere(nullptr, nullptr, 0, p.data(), p.data(), nullptr, 1), -1);
}

// --- Swept sphere against a mesh ------------------------------------------------------

// The ship: one triangle in z = 1, apex (0, 20), base from (-10, -10) to (10, -10).
const float kShip[] = {0, 20, 1, 0, 20, -1, -10, -10, 1, -10, -10, -1, 10, -10, -1, 10, -10, 1};
const int kShipVertexCount = 6;
const int kTriangle[] = {3, 2, 0, 5};

const M12 kIdentity{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

int sweep(P3 start, P3 end, float radius, const M12& m = kIdentity, const int* faces = kTriangle,
          int faceCount = 1, float* hitFraction = nullptr) {
  return qeColSweptSphere(hitFraction, start.data(), end.data(), radius, m.data(), kShipVertexCount,
                          faceCount, kShip, faces);
}

struct SweepCase {
  const char* name;
  P3 start, end;
  float radius;
  bool hit;
};

class SweptSphere : public testing::TestWithParam<SweepCase> {};

TEST_P(SweptSphere, HitOrMiss) {
  const SweepCase& c = GetParam();
  EXPECT_EQ(sweep(c.start, c.end, c.radius), c.hit ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweptSphere,
    testing::Values(
        // Passes 10 beside the corner (10, -10) in-plane, sqrt(101) away counting z.
        SweepCase{"BesideCornerMiss", {20, -50, 0}, {20, 50, 0}, 10, false},
        SweepCase{"BesideCornerHit", {20, -50, 0}, {20, 50, 0}, 11, true},
        // Directly under the interior: the face is exactly 1 away.
        SweepCase{"UnderInteriorGraze", {0, 0, 0}, {0, 0, 0}, 1, true},
        SweepCase{"UnderInteriorShort", {0, 0, 0}, {0, 0, 0}, 0.999f, false},
        // Rises past the middle of the base edge, 3 out in y.
        SweepCase{"PastEdgeGraze", {0, -13, -50}, {0, -13, 50}, 3, true},
        SweepCase{"PastEdgeShort", {0, -13, -50}, {0, -13, 50}, 2.99f, false},
        // Runs along the base edge, 3 out in y and 4 below in z.
        SweepCase{"AlongEdgeGraze", {-50, -13, -3}, {50, -13, -3}, 5, true},
        SweepCase{"AlongEdgeShort", {-50, -13, -3}, {50, -13, -3}, 4.99f, false},
        // Both ends far off to the sides; only the middle of the sweep passes under the face.
        SweepCase{"TunnelsAcrossUnder", {-1000, 0, 0}, {1000, 0, 0}, 1, true},
        SweepCase{"TunnelsThroughFace", {0, 0, -1000}, {0, 0, 1000}, 0, true},
        SweepCase{"CrossesPlaneBesideFace", {30, 0, -1000}, {30, 0, 1000}, 1, false},
        // Stops short of the face; only the end point hovering over it is close enough.
        SweepCase{"EndsUnderFace", {0, 0, -50}, {0, 0, -4}, 5, true},
        SweepCase{"EndsShortOfFace", {0, 0, -50}, {0, 0, -4}, 4.9f, false},
        SweepCase{"StartsUnderFace", {0, 0, -4}, {0, 0, -50}, 5, true},
        SweepCase{"PointAboveFaceHit", {0, 0, 3}, {0, 0, 3}, 2, true},
        SweepCase{"PointBesideEdgeGraze", {0, -13, -3}, {0, -13, -3}, 5, true},
        SweepCase{"PointFarMiss", {0, 0, 50}, {0, 0, 50}, 1, false}),
    [](const testing::TestParamInfo<SweepCase>& testInfo) { return testInfo.param.name; });

struct PlacementCase {
  const char* name;
  M12 m;
  P3 start, end;
  bool hit;
};

class SweptSpherePlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(SweptSpherePlacement, HitOrMiss) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(sweep(c.start, c.end, 1.5f, c.m), c.hit ? 0 : -1);
}

// Turned a quarter about z, a local vertex (x, y, z) lands at (100 - y, 50 + x, z).
const M12 kTurned{100, 50, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
const M12 kShifted{100, 50, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

// Each sweep passes under local (0, 15), inside the face near its apex, in one placement
// only; in the other it lies 15 off to the side.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweptSpherePlacement,
    testing::Values(PlacementCase{"TurnedHit", kTurned, {85, 40, 0}, {85, 60, 0}, true},
                    PlacementCase{"ShiftedMiss", kShifted, {85, 40, 0}, {85, 60, 0}, false},
                    PlacementCase{"TurnedMiss", kTurned, {90, 65, 0}, {110, 65, 0}, false},
                    PlacementCase{"ShiftedHit", kShifted, {90, 65, 0}, {110, 65, 0}, true}),
    [](const testing::TestParamInfo<PlacementCase>& testInfo) { return testInfo.param.name; });

TEST(SweptSphereReport, FractionIsForTheFirstFaceInTheList) {
  // The z = -1 face is met first along the sweep (t = 0.24), but the z = 1 face is listed first.
  const int faces[] = {3, 2, 0, 5, 3, 3, 1, 4};
  float t = -1;
  ASSERT_EQ(sweep({0, 0, -49}, {0, 0, 151}, 0.5f, kIdentity, faces, 2, &t), 0);
  EXPECT_FLOAT_EQ(t, 0.25f);
}

TEST(SweptSphereReport, CollapsedFaceStillCollidesAsItsPoint) {
  const int faces[] = {3, 0, 0, 0};  // every corner at (0, 20, 1)
  EXPECT_EQ(sweep({-5, 20, 3}, {5, 20, 3}, 2, kIdentity, faces), 0);
  EXPECT_EQ(sweep({-5, 20, 3}, {5, 20, 3}, 1.9f, kIdentity, faces), -1);
}

struct FaceListCase {
  const char* name;
  std::vector<int> faces;
  int faceCount;
  bool hit;
};

class SweptSphereFaceList : public testing::TestWithParam<FaceListCase> {};

// A sweep straight through the triangle with a huge radius: only the face list decides.
TEST_P(SweptSphereFaceList, HitOrMiss) {
  const FaceListCase& c = GetParam();
  EXPECT_EQ(sweep({0, 0, -50}, {0, 0, 50}, 1000, kIdentity, c.faces.data(), c.faceCount),
            c.hit ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweptSphereFaceList,
    testing::Values(FaceListCase{"TwoCorners", {2, 0, 1}, 1, false},
                    FaceListCase{"NoCorners", {0}, 1, false},
                    FaceListCase{"IndexPastEnd", {3, 2, 0, 6}, 1, false},
                    FaceListCase{"NegativeIndex", {3, 2, -1, 5}, 1, false},
                    FaceListCase{"NegativeCornerCount", {-3, 2, 0, 5}, 1, false},
                    FaceListCase{"NoFaces", {3, 2, 0, 5}, 0, false},
                    FaceListCase{"GoodFaceAfterShortOne", {2, 0, 1, 3, 2, 0, 5}, 2, true},
                    FaceListCase{"GoodFaceAfterBadIndex", {3, 2, 0, 9, 3, 2, 0, 5}, 2, true}),
    [](const testing::TestParamInfo<FaceListCase>& testInfo) { return testInfo.param.name; });

TEST(SweptSphereArguments, BadArgumentsAreAMiss) {
  const P3 s{0, 0, -50}, e{0, 0, 50};
  const float* m = kIdentity.data();
  EXPECT_EQ(qeColSweptSphere(nullptr, s.data(), e.data(), -1, m, 6, 1, kShip, kTriangle), -1);
  EXPECT_EQ(qeColSweptSphere(nullptr, s.data(), e.data(), 1, m, -1, 1, kShip, kTriangle), -1);
  EXPECT_EQ(qeColSweptSphere(nullptr, s.data(), e.data(), 1, m, 6, -1, kShip, kTriangle), -1);
  EXPECT_EQ(qeColSweptSphere(nullptr, nullptr, e.data(), 1, m, 6, 1, kShip, kTriangle), -1);
  EXPECT_EQ(qeColSweptSphere(nullptr, s.data(), nullptr, 1, m, 6, 1, kShip, kTriangle), -1);
  EXPECT_EQ(qeColSweptSphere(nullptr, s.data(), e.data(), 1, nullptr, 6, 1, kShip, kTriangle), -1);
  EXPECT_EQ(qeColSweptSphere(nullptr, s.data(), e.data(), 1, m, 6, 1, nullptr, kTriangle), -1);
  EXPECT_EQ(qeColSweptSphere(nullptr, s.data(), e.data(), 1, m, 6, 1, kShip, nullptr), -1);
}

}  // namespace
