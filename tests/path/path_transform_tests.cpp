// vgTransformPath and vgInterpolatePath: what they append to the destination.
#include <math.h>

#include "pathtest.h"

namespace {

// Builds small source paths, runs them through the two calls and compares the segments and
// coordinates that land in a destination path. Source makes the input, Transformed passes it
// through the current path matrix into a new float path, and the inherited Segments and Coords
// read the result back for an exact comparison; ExpectCoords takes over where rounding is
// involved. Each test starts on a fresh context, so a matrix call composes with the identity, and
// calls made before Transformed decide the outcome. Both API calls append, so a reused destination
// accumulates the results of successive calls.
class PathTransformTest : public PathTest {
 protected:
  VGPath Source(const std::vector<VGubyte>& segments, const std::vector<float>& data) {
    VGPath p = NewPath();
    AppendF(p, segments, data);
    return p;
  }
  // The source transformed by the current path matrix into a new float path.
  VGPath Transformed(VGPath src) {
    // The destination stores floats with scale 1 and bias 0, so its datatype adds no rounding that
    // could hide a matrix error.
    VGPath dst = NewPath();
    vgTransformPath(dst, src);
    // vgGetError hands out the oldest pending error and clears it, so a failed append in Source
    // would show up here as well.
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    return dst;
  }
  static void ExpectCoords(VGPath p, const std::vector<double>& expected, double tolerance) {
    const std::vector<double> got = Coords(p);
    // ASSERT leaves just this helper, which is enough to keep the loop from indexing past the
    // shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], expected[i], tolerance) << i;
  }
};

// A matrix may tilt a horizontal line, so the one-coordinate segment is widened to a full line.
// The missing y comes from the current point: x = 5 after (1, 2) is the point (5, 2), which moves
// to (15, 2).
TEST_F(PathTransformTest, HorizontalLinesBecomeLines) {
  vgTranslate(10, 0);
  VGPath dst = Transformed(Source({VG_MOVE_TO_ABS, VG_HLINE_TO_ABS}, {1, 2, 5}));
  EXPECT_EQ(Segments(dst), (std::vector<int>{VG_MOVE_TO_ABS, VG_LINE_TO_ABS}));
  EXPECT_EQ(Coords(dst), (std::vector<double>{11, 2, 15, 2}));
}

// The horizontal line takes its y from where the quad ends, (1 + 2, 1 + 0) = (3, 1). Taking the
// control point (2, 2) instead would give y = 2.
TEST_F(PathTransformTest, AbsoluteLineAfterRelativeCurveStartsAtTheCurvesEnd) {
  vgTranslate(10, 0);
  VGPath dst =
      Transformed(Source({VG_MOVE_TO_ABS, VG_QUAD_TO_REL, VG_HLINE_TO_ABS}, {1, 1, 1, 1, 2, 0, 5}));
  EXPECT_EQ(Segments(dst), (std::vector<int>{VG_MOVE_TO_ABS, VG_QUAD_TO_REL, VG_LINE_TO_ABS}));
  // The relative quad moves without the translation; the line ends at (5, 1).
  EXPECT_EQ(Coords(dst), (std::vector<double>{11, 1, 1, 1, 2, 0, 15, 1}));
}

// The later call applies to the points first, so they are scaled and then moved: (1, 1) gives (2 +
// 10, 3 + 10) = (12, 13). Relative offsets take the scale alone: (3, 0) gives (6, 0), and the
// vertical 2 becomes the line offset (0, 6). Closing the path adds no coordinates.
TEST_F(PathTransformTest, RelativeSegmentsStayRelative) {
  vgTranslate(10, 10);
  vgScale(2, 3);
  VGPath dst = Transformed(
      Source({VG_MOVE_TO_ABS, VG_LINE_TO_REL, VG_VLINE_TO_REL, VG_CLOSE_PATH}, {1, 1, 3, 0, 2}));
  EXPECT_EQ(Segments(dst),
            (std::vector<int>{VG_MOVE_TO_ABS, VG_LINE_TO_REL, VG_LINE_TO_REL, VG_CLOSE_PATH}));
  EXPECT_EQ(Coords(dst), (std::vector<double>{12, 13, 6, 0, 0, 6}));
}

// The reflected control point of a smooth segment is implied and not stored. An affine matrix
// keeps reflections, so doubling the stored points is sufficient and the segment kinds can stay.
TEST_F(PathTransformTest, SmoothSegmentsTransformTheirOwnPoints) {
  vgScale(2, 2);
  VGPath dst = Transformed(
      Source({VG_MOVE_TO_ABS, VG_SCUBIC_TO_ABS, VG_SQUAD_TO_REL}, {1, 2, 3, 4, 5, 6, 1, -1}));
  EXPECT_EQ(Segments(dst), (std::vector<int>{VG_MOVE_TO_ABS, VG_SCUBIC_TO_ABS, VG_SQUAD_TO_REL}));
  EXPECT_EQ(Coords(dst), (std::vector<double>{2, 4, 6, 8, 10, 12, 2, -2}));
}

// The resulting ellipse is described with its longer axis first, even under the identity: radii 1
// and 2 at 0 degrees are the same ellipse as 2 and 1 at 90. In the last case a circle of radius 2
// stretched by 3 along y has its long axis, 6, upright, hence 90 degrees.
TEST_F(PathTransformTest, ArcEllipsesFollowTheMatrix) {
  struct Case {
    const char* name;
    std::function<void()> matrix;
    std::vector<float> arc;        // rh, rv, rotation, x, y
    std::vector<double> expected;  // rh', rv', rotation', x', y'
  } cases[] = {
      {"identity, minor axis first", [] {}, {1, 2, 0, 4, 0}, {2, 1, 90, 4, 0}},
      {"uniform scale", [] { vgScale(2, 2); }, {3, 1, 30, 4, 0}, {6, 2, 30, 8, 0}},
      {"quarter turn", [] { vgRotate(90); }, {2, 1, 0, 4, 0}, {2, 1, 90, 0, 4}},
      {"stretch across", [] { vgScale(1, 3); }, {2, 2, 0, 4, 0}, {6, 2, 90, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one context, so without this reset each matrix would multiply onto the
    // previous one.
    vgLoadIdentity();
    c.matrix();
    // The path starts at the origin, which none of the matrices moves, so the expected list begins
    // with 0, 0 too.
    std::vector<float> data = {0, 0};
    data.insert(data.end(), c.arc.begin(), c.arc.end());
    VGPath dst = Transformed(Source({VG_MOVE_TO_ABS, VG_LCCWARC_TO_ABS}, data));
    std::vector<double> expected = {0, 0};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    // The tolerance covers radii, the angle in degrees and the end point alike.
    ExpectCoords(dst, expected, 0.02);
    // None of these matrices mirrors, so the arc keeps its direction.
    EXPECT_EQ(Segments(dst)[1], VG_LCCWARC_TO_ABS);
  }
}

// A negative determinant swaps clockwise and counter-clockwise, while small or large and absolute
// or relative stay as they were. Each chord is 2 long, the diameter of the unit circle, so the
// radii just reach: the ends lie at x = 2, 4, 6 and 8.
TEST_F(PathTransformTest, MirroringReversesArcs) {
  vgScale(-1, 1);
  VGPath dst = Transformed(Source(
      {VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS, VG_SCWARC_TO_REL, VG_LCCWARC_TO_ABS, VG_LCWARC_TO_REL},
      {0, 0, 1, 1, 0, 2, 0, 1, 1, 0, 2, 0, 1, 1, 0, 6, 0, 1, 1, 0, 2, 0}));
  EXPECT_EQ(Segments(dst), (std::vector<int>{VG_MOVE_TO_ABS, VG_SCWARC_TO_ABS, VG_SCCWARC_TO_REL,
                                             VG_LCWARC_TO_ABS, VG_LCCWARC_TO_REL}));
}

TEST_F(PathTransformTest, TransformAppendsAndChecksCapabilities) {
  VGPath src = Source({VG_MOVE_TO_ABS}, {1, 2});
  VGPath dst = Source({VG_MOVE_TO_ABS}, {7, 8});
  // Source and destination are the same path here: the one point it held is appended once, and the
  // copy is not itself picked up again.
  vgTransformPath(dst, dst);
  vgTransformPath(dst, src);
  EXPECT_EQ(Coords(dst), (std::vector<double>{7, 8, 7, 8, 1, 2}));
  VGPath noFrom = NewPath(VG_PATH_DATATYPE_F, 1, 0,
                          VG_PATH_CAPABILITY_ALL & ~VG_PATH_CAPABILITY_TRANSFORM_FROM);
  VGPath noTo =
      NewPath(VG_PATH_DATATYPE_F, 1, 0, VG_PATH_CAPABILITY_ALL & ~VG_PATH_CAPABILITY_TRANSFORM_TO);
  vgTransformPath(dst, noFrom);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
  vgTransformPath(noTo, src);
  EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
  // The refused call must leave the destination empty.
  EXPECT_EQ(Obj(noTo)->GetNumSegments(), 0);
}

// Reading back applies scale and bias again: the stored 2 gives 2 * 2 + 1 = 5 for both
// coordinates, so 4.5 does not survive.
TEST_F(PathTransformTest, TransformReencodesInTheDestinationsDatatype) {
  vgScale(0.5f, 0.5f);
  VGPath dst = NewPath(VG_PATH_DATATYPE_S_16, 2.0f, 1.0f);
  vgTransformPath(dst, Source({VG_MOVE_TO_ABS}, {9, 10}));
  // 4.5 -> (4.5 - 1) / 2 = 1.75 -> 2; 5 -> 2 -> 2.
  EXPECT_EQ(Coords(dst), (std::vector<double>{5, 5}));
}

// Interpolation: both inputs are brought to absolute lines, cubics and arcs.
TEST_F(PathTransformTest, QuadraticsInterpolateWithCubicsOfTheSameCurve) {
  VGPath quad = Source({VG_MOVE_TO_ABS, VG_QUAD_TO_ABS}, {0, 0, 3, 6, 6, 0});
  // The same curve as a cubic: controls p0 + 2/3 (q - p0) and p2 + 2/3 (q - p2).
  VGPath cubic = Source({VG_MOVE_TO_ABS, VG_CUBIC_TO_ABS}, {0, 0, 2, 4, 4, 4, 6, 0});
  VGPath dst = NewPath();
  // Both inputs describe one curve, so the amount has no influence on the expected points.
  EXPECT_EQ(vgInterpolatePath(dst, quad, cubic, 0.25f), VG_TRUE);
  EXPECT_EQ(Segments(dst), (std::vector<int>{VG_MOVE_TO_ABS, VG_CUBIC_TO_ABS}));
  // Two thirds has no exact binary value, hence the small tolerance.
  ExpectCoords(dst, {0, 0, 2, 4, 4, 4, 6, 0}, 1e-3);
}

// Inputs must match segment for segment in number and in kind after conversion. The quad here is
// geometrically straight but still counts as a curve. A mismatch returns VG_FALSE without raising
// an error, and so do two empty paths.
TEST_F(PathTransformTest, IncompatiblePathsInterpolateToNothing) {
  VGPath line = Source({VG_MOVE_TO_ABS, VG_LINE_TO_ABS}, {0, 0, 1, 1});
  VGPath quad = Source({VG_MOVE_TO_ABS, VG_QUAD_TO_ABS}, {0, 0, 1, 1, 2, 2});
  VGPath shorter = Source({VG_MOVE_TO_ABS}, {0, 0});
  VGPath arc = Source({VG_MOVE_TO_ABS, VG_SCWARC_TO_ABS}, {0, 0, 1, 1, 0, 1, 1});
  VGPath empty = NewPath();
  // The point already present would expose any partial output.
  VGPath dst = Source({VG_MOVE_TO_ABS}, {5, 5});
  const VGPath pairs[][2] = {
      {line, quad}, {line, shorter}, {empty, empty}, {line, arc}, {arc, line}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(vgInterpolatePath(dst, pair[0], pair[1], 0.5f), VG_FALSE);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_EQ(Coords(dst), (std::vector<double>{5, 5}));
  }
}

TEST_F(PathTransformTest, ArcKindSwitchesHalfway) {
  VGPath small = Source({VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS}, {0, 0, 1, 1, 0, 1, 1});
  VGPath large = Source({VG_MOVE_TO_ABS, VG_LCWARC_TO_ABS}, {0, 0, 3, 3, 90, 3, 3});
  VGPath before = NewPath(), after = NewPath();
  EXPECT_EQ(vgInterpolatePath(before, small, large, 0.49f), VG_TRUE);
  // At exactly one half the kind already comes from the second path; size and direction switch
  // together.
  EXPECT_EQ(vgInterpolatePath(after, small, large, 0.5f), VG_TRUE);
  EXPECT_EQ(Segments(before)[1], VG_SCCWARC_TO_ABS);
  EXPECT_EQ(Segments(after)[1], VG_LCWARC_TO_ABS);
  // The numbers still blend linearly: radii (1 + 3) / 2 = 2, rotation (0 + 90) / 2 = 45, end point
  // (1 + 3) / 2 = 2.
  ExpectCoords(after, {0, 0, 2, 2, 45, 2, 2}, 1e-3);
}

// The amount is not clamped: a + t * (b - a) gives 2 for t = 2 and -1 for t = -1, both appended to
// one destination.
TEST_F(PathTransformTest, AmountOutsideTheUnitRangeExtrapolates) {
  VGPath a = Source({VG_MOVE_TO_ABS}, {0, 0});
  VGPath b = Source({VG_MOVE_TO_ABS}, {1, 1});
  VGPath dst = NewPath();
  EXPECT_EQ(vgInterpolatePath(dst, a, b, 2.0f), VG_TRUE);
  EXPECT_EQ(vgInterpolatePath(dst, a, b, -1.0f), VG_TRUE);
  EXPECT_EQ(Coords(dst), (std::vector<double>{2, 2, -1, -1}));
}

TEST_F(PathTransformTest, InterpolationWritesAbsoluteSegments) {
  VGPath a =
      Source({VG_MOVE_TO_REL, VG_HLINE_TO_REL, VG_SQUAD_TO_REL, VG_CLOSE_PATH}, {1, 1, 2, 2, 2});
  VGPath b = Source({VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_QUAD_TO_ABS, VG_CLOSE_PATH},
                    {1, 1, 3, 1, 3, 1, 5, 3});
  // Whole-number storage at scale 1 rounds on writing, which turns 3.67 into 4 and 1.67 into 2.
  VGPath dst = NewPath(VG_PATH_DATATYPE_S_32);
  EXPECT_EQ(vgInterpolatePath(dst, a, b, 0.5f), VG_TRUE);
  EXPECT_EQ(Segments(dst),
            (std::vector<int>{VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_CUBIC_TO_ABS, VG_CLOSE_PATH}));
  // The smooth quad of a reflects the line's end, (3, 1): its control is (3, 1),
  // the same curve as b's; as a cubic: (3, 1), (3.67, 1.67), (5, 3), rounded.
  EXPECT_EQ(Coords(dst), (std::vector<double>{1, 1, 3, 1, 3, 1, 4, 2, 5, 3}));
}

TEST_F(PathTransformTest, InterpolationChecksCapabilities) {
  VGPath ok = Source({VG_MOVE_TO_ABS}, {0, 0});
  VGPath noFrom = NewPath(VG_PATH_DATATYPE_F, 1, 0,
                          VG_PATH_CAPABILITY_ALL & ~VG_PATH_CAPABILITY_INTERPOLATE_FROM);
  VGPath noTo = NewPath(VG_PATH_DATATYPE_F, 1, 0,
                        VG_PATH_CAPABILITY_ALL & ~VG_PATH_CAPABILITY_INTERPOLATE_TO);
  // The capability is withheld from the destination, the start and the end path in turn. The
  // noFrom path is also empty and would give VG_FALSE as a mismatch anyway, so the error code is
  // what proves the capability check.
  const VGPath cases[][3] = {{noTo, ok, ok}, {ok, noFrom, ok}, {ok, ok, noFrom}};
  for (const auto& c : cases) {
    EXPECT_EQ(vgInterpolatePath(c[0], c[1], c[2], 0.5f), VG_FALSE);
    EXPECT_EQ(vgGetError(), VG_PATH_CAPABILITY_ERROR);
  }
}

}  // namespace
