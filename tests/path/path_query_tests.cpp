// Path length, point and tangent along a path, and bounds, through the API.
#include <VG/vgu.h>
#include <math.h>

#include <algorithm>
#include <vector>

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

// One path segment after a MOVE_TO, with its exact bounds and length and,
// for circular arcs, the circle every point along it lies on.
struct CurveCase {
  const char* name;
  float start[2];
  VGubyte segment;
  std::vector<float> coords;
  double bounds[4];  // min x, min y, max x, max y
  double length;
  double centre[2];
  double radius;     // 0: not a circle
  double tolerance;  // how far the flattening may stray, units
};

// The height of a circle's arc of the radius over the chord.
double Sagitta(double radius, double chord) {
  return radius - sqrt(radius * radius - chord * chord / 4);
}

class PathCurveQueryTest : public PathQueryTest {
 protected:
  void ExpectExact(const CurveCase& c) {
    SCOPED_TRACE(c.name);
    VGPath path = NewPath();
    std::vector<float> coords = {c.start[0], c.start[1]};
    coords.insert(coords.end(), c.coords.begin(), c.coords.end());
    AppendF(path, {VG_MOVE_TO_ABS, c.segment}, coords);
    ASSERT_EQ(vgGetError(), VG_NO_ERROR);
    VGfloat x, y, w, h;
    vgPathBounds(path, &x, &y, &w, &h);
    EXPECT_NEAR(x, c.bounds[0], c.tolerance);
    EXPECT_NEAR(y, c.bounds[1], c.tolerance);
    EXPECT_NEAR(x + w, c.bounds[2], c.tolerance);
    EXPECT_NEAR(y + h, c.bounds[3], c.tolerance);
    // A flattened length is a chord sum: never longer, and shorter by the
    // pieces' sagittas' worth at most.
    const VGfloat length = vgPathLength(path, 0, 2);
    EXPECT_NEAR(length, c.length, 2 * c.tolerance + c.length * 1e-4);
    if (c.radius > 0)
      for (int k = 0; k <= 16; ++k) {
        VGfloat px, py, tx, ty;
        vgPointAlongPath(path, 0, 2, length * k / 16, &px, &py, &tx, &ty);
        EXPECT_NEAR(hypot(px - c.centre[0], py - c.centre[1]), c.radius, c.tolerance) << k;
      }
  }
};

// Curves and arcs as the path queries see them, flattened on the software
// route and on the GL route: a quadratic whose coordinates pass 16384, arcs
// nearly flat (chords far shorter than the radii), radii too small for the
// chord, arcs near a half turn. Exact values from the circle's geometry.
TEST_F(PathCurveQueryTest, CurvesAndArcsKeepTheirExactGeometry) {
  const double rad = M_PI / 180;
  const double c179 = 200 * cos(179 * rad), s179 = 200 * sin(179 * rad);
  const double c181 = 200 * cos(181 * rad), s181 = 200 * sin(181 * rad);
  const CurveCase cases[] = {
      {"quadratic at 20000",
       {20000, 0},
       VG_QUAD_TO_ABS,
       {20100, 100, 20200, 0},
       {20000, 0, 20200, 50},
       229.5587,
       {0, 0},
       0,
       0.5},
      {"radii 100 over a chord of 1",
       {0, 0},
       VG_SCCWARC_TO_ABS,
       {100, 100, 0, 1, 0},
       {0, -Sagitta(100, 1), 1, 0},
       200 * asin(0.005),
       {0.5, sqrt(10000 - 0.25)},
       100,
       0.01},
      {"radii 1000 over a chord of 8",
       {0, 0},
       VG_SCCWARC_TO_ABS,
       {1000, 1000, 0, 8, 0},
       {0, -Sagitta(1000, 8), 8, 0},
       2000 * asin(0.004),
       {4, sqrt(1e6 - 16)},
       1000,
       0.05},
      {"radii 1000 over a chord of 6.5",
       {0, 0},
       VG_SCWARC_TO_ABS,
       {1000, 1000, 0, 6.5f, 0},
       {0, 0, 6.5, Sagitta(1000, 6.5)},
       2000 * asin(3.25 / 1000),
       {3.25, -sqrt(1e6 - 3.25 * 3.25)},
       1000,
       0.05},
      {"radii 1 over a chord of 1000",
       {0, 0},
       VG_SCCWARC_TO_ABS,
       {1, 1, 0, 1000, 0},
       {0, -500, 1000, 0},
       500 * M_PI,
       {500, 0},
       500,
       0.2},
      {"179 degrees",
       {200, 0},
       VG_SCCWARC_TO_ABS,
       {200, 200, 0, float(c179), float(s179)},
       {c179, 0, 200, 200},
       200 * 179 * rad,
       {0, 0},
       200,
       0.1},
      {"181 degrees",
       {200, 0},
       VG_LCCWARC_TO_ABS,
       {200, 200, 0, float(c181), float(s181)},
       {-200, s181, 200, 200},
       200 * 181 * rad,
       {0, 0},
       200,
       0.1},
  };
  for (bool gl : {false, true}) {
    SCOPED_TRACE(gl ? "GL" : "software");
    context->useGL = gl;
    for (const CurveCase& c : cases)
      ExpectExact(c);
  }
}

// vguEllipse is two half-turn arcs: on both routes its bounds, length and
// every point along it stay within the flattening tolerance of the exact
// circle of radius 200.
TEST_F(PathCurveQueryTest, EllipsesAreRound) {
  for (bool gl : {false, true}) {
    SCOPED_TRACE(gl ? "GL" : "software");
    context->useGL = gl;
    VGPath path = NewPath();
    ASSERT_EQ(vguEllipse(path, 0, 0, 400, 400), VGU_NO_ERROR);
    VGfloat x, y, w, h;
    vgPathBounds(path, &x, &y, &w, &h);
    EXPECT_NEAR(w, 400, 0.2);
    EXPECT_NEAR(h, 400, 0.2);
    const VGfloat length = vgPathLength(path, 0, 4);
    EXPECT_NEAR(length, 400 * M_PI, 1.0);
    for (int k = 0; k < 64; ++k) {
      const Along a = PointAt(path, 0, 4, length * k / 64);
      EXPECT_NEAR(hypot(a.x, a.y), 200, 0.1) << k;
    }
  }
}

// A query whose flattening cannot get its memory says so and leaves its
// outputs as they were: failing each allocation in turn, every query gives
// the answer it gives with memory, or VG_OUT_OF_MEMORY_ERROR.
TEST_F(PathQueryTest, QueriesThatCannotFlattenReportIt) {
  struct Answers {
    float length = 99;
    Along along;
    float bounds[4] = {99, 99, 99, 99};
    float transformed[4] = {99, 99, 99, 99};
    bool operator==(const Answers& o) const {
      return length == o.length && along.x == o.along.x && along.y == o.along.y &&
             along.tx == o.along.tx && along.ty == o.along.ty &&
             std::equal(bounds, bounds + 4, o.bounds) &&
             std::equal(transformed, transformed + 4, o.transformed);
    }
  };
  const Answers untouched;
  auto ask = [&](long successes, int query, VGErrorCode* error) {
    // A new path each time, so that every query flattens afresh.
    VGPath p = NewPath();
    AppendF(p, {VG_MOVE_TO_ABS, VG_CUBIC_TO_ABS, VG_SCCWARC_TO_ABS},
            {0, 0, 10, 40, 30, -20, 40, 10, 15, 15, 0, 60, 10});
    Answers a;
    wcFailAllocationsAfter(successes);
    switch (query) {
      case 0:
        a.length = vgPathLength(p, 0, 3);
        break;
      case 1:
        vgPointAlongPath(p, 0, 3, 25.0f, &a.along.x, &a.along.y, &a.along.tx, &a.along.ty);
        break;
      case 2:
        vgPathBounds(p, &a.bounds[0], &a.bounds[1], &a.bounds[2], &a.bounds[3]);
        break;
      default:
        vgPathTransformedBounds(p, &a.transformed[0], &a.transformed[1], &a.transformed[2],
                                &a.transformed[3]);
        break;
    }
    wcFailAllocationsAfter(-1);
    *error = vgGetError();
    vgDestroyPath(p);
    return a;
  };
  for (int query = 0; query < 4; ++query) {
    SCOPED_TRACE(query);
    VGErrorCode error;
    const Answers whole = ask(-1, query, &error);
    ASSERT_EQ(error, VG_NO_ERROR);
    int failures = 0;
    for (long n = 0; n < 12; ++n) {
      SCOPED_TRACE(n);
      const Answers a = ask(n, query, &error);
      if (error == VG_OUT_OF_MEMORY_ERROR) {
        ++failures;
        Answers expected = untouched;
        if (query == 0)
          expected.length = -1.0f;
        EXPECT_TRUE(a == expected);
      } else {
        EXPECT_EQ(error, VG_NO_ERROR);
        EXPECT_TRUE(a == whole);
      }
    }
    EXPECT_GT(failures, 0);
  }
  ForgetChecks();  // failed growths report themselves
}

}  // namespace
