// Path length, point and tangent along a path, and bounds, through the API.
#include <math.h>

#include "pathtest.h"

namespace {

class PathQueryTest : public PathTest {
 protected:
  // The open right triangle (0, 0), (3, 0), (3, 4), optionally closed.
  VGPath Triangle(bool closed, VGbitfield caps = VG_PATH_CAPABILITY_ALL) {
    VGPath p = NewPath(VG_PATH_DATATYPE_F, 1, 0, caps);
    std::vector<VGubyte> segs = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS};
    if (closed)
      segs.push_back(VG_CLOSE_PATH);
    AppendF(p, segs, {0, 0, 3, 0, 3, 4});
    return p;
  }
  struct Along {
    float x = 99, y = 99, tx = 99, ty = 99;
  };
  static Along PointAt(VGPath p, int start, int count, float distance) {
    Along a;
    vgPointAlongPath(p, start, count, distance, &a.x, &a.y, &a.tx, &a.ty);
    return a;
  }
};

TEST_F(PathQueryTest, LengthErrorsReturnMinusOne) {
  VGPath p = Triangle(false, VG_PATH_CAPABILITY_ALL & ~VG_PATH_CAPABILITY_PATH_LENGTH);
  EXPECT_EQ(vgPathLength(p, 0, 3), -1.0f);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
  VGPath q = Triangle(false);
  const int ranges[][2] = {{0, 0}, {-1, 2}, {1, 3}, {1, INT32_MAX}};
  for (const auto& r : ranges) {
    EXPECT_EQ(vgPathLength(q, r[0], r[1]), -1.0f);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR) << r[0] << " " << r[1];
  }
}

TEST_F(PathQueryTest, LengthSumsTheSegmentsOfTheRange) {
  VGPath open = Triangle(false);
  EXPECT_FLOAT_EQ(vgPathLength(open, 0, 3), 7.0f);
  EXPECT_FLOAT_EQ(vgPathLength(open, 2, 1), 4.0f);
  EXPECT_FLOAT_EQ(vgPathLength(open, 0, 1), 0.0f);
  EXPECT_FLOAT_EQ(vgPathLength(Triangle(true), 0, 4), 12.0f);
  EXPECT_FLOAT_EQ(vgPathLength(Triangle(true), 3, 1), 5.0f);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(PathQueryTest, LengthOfACircleOfQuarterArcs) {
  VGPath p = NewPath();
  AppendF(
      p,
      {VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS, VG_SCCWARC_TO_ABS, VG_SCCWARC_TO_ABS, VG_SCCWARC_TO_ABS},
      {10, 0, 10, 10, 0, 0, 10, 10, 10, 0, -10, 0, 10, 10, 0, 0, -10, 10, 10, 0, 10, 0});
  EXPECT_NEAR(vgPathLength(p, 0, 5), 2 * M_PI * 10, 0.02);
  EXPECT_NEAR(vgPathLength(p, 2, 1), M_PI * 10 / 2, 0.005);
}

TEST_F(PathQueryTest, PointAlongClampsToTheEndsOfTheRange) {
  VGPath p = Triangle(false);
  Along before = PointAt(p, 0, 3, -5);
  EXPECT_EQ(before.x, 0);
  EXPECT_EQ(before.y, 0);
  EXPECT_NEAR(before.tx, 1, 1e-4);
  EXPECT_EQ(before.ty, 0);
  Along beyond = PointAt(p, 0, 3, 100);
  EXPECT_EQ(beyond.x, 3);
  EXPECT_EQ(beyond.y, 4);
  EXPECT_NEAR(beyond.tx, 0, 1e-4);
  EXPECT_NEAR(beyond.ty, 1, 1e-4);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(PathQueryTest, PointAlongInterpolatesWithinAPiece) {
  VGPath p = Triangle(true);
  Along a = PointAt(p, 0, 4, 4.5f);
  EXPECT_NEAR(a.x, 3, 1e-4);
  EXPECT_NEAR(a.y, 1.5, 1e-4);
  EXPECT_NEAR(a.tx, 0, 1e-4);
  EXPECT_NEAR(a.ty, 1, 1e-4);
  // Distances count from the start of the range: 1.0 into the closing line.
  Along b = PointAt(p, 3, 1, 1.0f);
  EXPECT_NEAR(b.x, 3 - 0.6, 1e-3);
  EXPECT_NEAR(b.y, 4 - 0.8, 1e-3);
  EXPECT_NEAR(b.tx, -0.6, 1e-3);
  EXPECT_NEAR(b.ty, -0.8, 1e-3);
}

TEST_F(PathQueryTest, PointAlongAQuarterCircle) {
  VGPath p = NewPath();
  // From (10, 0) counter-clockwise about the origin to (0, 10).
  AppendF(p, {VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS}, {10, 0, 10, 10, 0, 0, 10});
  const double quarter = M_PI * 10 / 2;
  Along a = PointAt(p, 0, 2, float(quarter / 3));
  EXPECT_NEAR(a.x, 10 * cos(M_PI / 6), 0.01);
  EXPECT_NEAR(a.y, 10 * sin(M_PI / 6), 0.01);
  EXPECT_NEAR(a.tx, -sin(M_PI / 6), 0.01);
  EXPECT_NEAR(a.ty, cos(M_PI / 6), 0.01);
}

TEST_F(PathQueryTest, PointAlongOnlyMovesGivesTheOrigin) {
  VGPath p = NewPath();
  AppendF(p, {VG_MOVE_TO_ABS, VG_MOVE_TO_ABS, VG_LINE_TO_ABS}, {5, 5, 6, 6, 9, 9});
  Along a = PointAt(p, 0, 2, 1);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(a.tx, 1);
  EXPECT_EQ(a.ty, 0);
}

TEST_F(PathQueryTest, PointAlongWritesOnlyCompletePairs) {
  VGPath p = Triangle(false);
  float x = 99, t = 99;
  vgPointAlongPath(p, 0, 3, 1, &x, nullptr, &t, nullptr);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(x, 99);
  EXPECT_EQ(t, 99);
}

TEST_F(PathQueryTest, PointAlongChecksEachOutputsCapability) {
  VGPath noPoint = Triangle(false, VG_PATH_CAPABILITY_ALL & ~VG_PATH_CAPABILITY_POINT_ALONG_PATH);
  VGPath noTangent =
      Triangle(false, VG_PATH_CAPABILITY_ALL & ~VG_PATH_CAPABILITY_TANGENT_ALONG_PATH);
  float x = 99, y = 99;
  vgPointAlongPath(noPoint, 0, 3, 1, &x, &y, nullptr, nullptr);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
  vgPointAlongPath(noPoint, 0, 3, 1, nullptr, nullptr, &x, &y);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgPointAlongPath(noTangent, 0, 3, 1, nullptr, nullptr, &x, &y);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
  vgPointAlongPath(noTangent, 0, 3, 0, &x, nullptr, &x, &y);  // point pair incomplete
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
  vgPointAlongPath(noTangent, 0, 4, 0, &x, &y, nullptr, nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
}

TEST_F(PathQueryTest, MisalignedOutputIsCheckedBeforeTheHandle) {
  alignas(4) char buffer[16];
  float* odd = reinterpret_cast<float*>(buffer + 1);
  vgPointAlongPath(static_cast<VGPath>(0x1234), 0, 1, 0, odd, nullptr, nullptr, nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
}

TEST_F(PathQueryTest, BoundsOfEmptyAndOfDrawnPaths) {
  float x = 9, y = 9, w = 9, h = 9;
  vgPathBounds(NewPath(), &x, &y, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  VGPath p = NewPath();
  AppendF(p, {VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_QUAD_TO_ABS}, {-10.5f, 2, 4, 2, 6, 10, 8, 2});
  vgPathBounds(p, &x, &y, &w, &h);
  EXPECT_EQ(x, -10.5f);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(w, 18.5f);
  EXPECT_NEAR(h, 4, 1e-3);  // the quad peaks halfway up its control
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(PathQueryTest, BoundsCheckCapabilityThenPointers) {
  alignas(4) char buffer[16];
  float* odd = reinterpret_cast<float*>(buffer + 2);
  float a, b, c, d;
  for (auto* query : {&vgPathBounds, &vgPathTransformedBounds}) {
    VGPath none = NewPath(VG_PATH_DATATYPE_F, 1, 0, 0);
    query(none, nullptr, &b, &c, &d);
    EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
    VGPath p = Triangle(false);
    query(p, &a, &b, &c, nullptr);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
    query(p, &a, odd, &c, &d);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  }
  VGPath onlyBounds = Triangle(false, VG_PATH_CAPABILITY_PATH_BOUNDS);
  vgPathTransformedBounds(onlyBounds, &a, &b, &c, &d);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
}

TEST_F(PathQueryTest, TransformedBoundsBoxTheTransformedBox) {
  VGPath p = NewPath();
  AppendF(p, {VG_MOVE_TO_ABS, VG_HLINE_TO_ABS, VG_VLINE_TO_ABS, VG_HLINE_TO_ABS, VG_CLOSE_PATH},
          {0, 0, 1, 1, 0});
  vgTranslate(5, 0);
  vgRotate(45);
  float x, y, w, h;
  vgPathTransformedBounds(p, &x, &y, &w, &h);
  EXPECT_NEAR(x, 5 - sqrt(0.5), 1e-3);
  EXPECT_NEAR(y, 0, 1e-3);
  EXPECT_NEAR(w, sqrt(2.0), 1e-3);
  EXPECT_NEAR(h, sqrt(2.0), 1e-3);
  // The user-space bounds are untouched by the matrix.
  vgPathBounds(p, &x, &y, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, 1);
}

// Queries reuse an identity, width-0 flattening and re-flatten after edits
// and after flattenings made for drawing.
// Queries reuse an identity, width-0 flattening and re-flatten after edits
// and after flattenings made for drawing. A mark on the first vertex shows
// whether the list was rebuilt.
TEST_F(PathQueryTest, QueriesFlattenOnlyWhenNeeded) {
  VGPath p = Triangle(false);
  const int mark = 0x1000;
  auto marked = [&] { return (Obj(p)->vertices[0].flags & mark) != 0; };
  EXPECT_FLOAT_EQ(vgPathLength(p, 0, 3), 7.0f);
  Obj(p)->vertices[0].flags |= mark;
  PointAt(p, 0, 3, 1);
  EXPECT_FLOAT_EQ(vgPathLength(p, 0, 3), 7.0f);
  EXPECT_TRUE(marked());

  lvMatrix3 scaled;
  scaled[0][0] = lvNumber::Two;
  Obj(p)->Flatten(scaled, lvNumber::Zero);
  Obj(p)->vertices[0].flags |= mark;
  EXPECT_FLOAT_EQ(vgPathLength(p, 0, 3), 7.0f);
  EXPECT_FALSE(marked());

  Obj(p)->Flatten(lvMatrix3(), lvNumber::One);
  Obj(p)->vertices[0].flags |= mark;
  EXPECT_FLOAT_EQ(vgPathLength(p, 0, 3), 7.0f);
  EXPECT_FALSE(marked());

  AppendF(p, {VG_LINE_TO_ABS}, {3, 10});
  EXPECT_FLOAT_EQ(vgPathLength(p, 0, 4), 13.0f);
  // Bounds throw the flattening away.
  float x, y, w, h;
  vgPathBounds(p, &x, &y, &w, &h);
  EXPECT_EQ(Obj(p)->vertices.Size(), 0);
}

}  // namespace
