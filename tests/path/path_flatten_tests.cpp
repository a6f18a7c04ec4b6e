// Flattening: vertex flags, lengths and spans, and curve and arc vertices
// checked against the exact curves computed here in double precision.
#include <math.h>

#include "pathtest.h"

namespace {

// Flattens paths directly, without drawing, and reads the resulting vertices and spans. Flags and
// Lengths copy one field of all vertices into a vector, so that a whole sequence is checked by one
// comparison.
class PathFlattenTest : public PathTest {
 protected:
  // Makes a new path per call, so a test can hold two results side by side. Tests for the GL route
  // must set context->useGL before calling this, since flattening happens here.
  lvPath* Flattened(const std::vector<VGubyte>& segments, const std::vector<float>& data) {
    VGPath p = NewPath();
    AppendF(p, segments, data);
    Obj(p)->Flatten(lvMatrix3(), lvNumber::Zero);
    return Obj(p);
  }
  static std::vector<int> Flags(const lvPath* path) {
    std::vector<int> v;
    for (int i = 0; i < path->vertices.Size(); ++i)
      v.push_back(path->vertices[i].flags);
    return v;
  }
  static std::vector<double> Lengths(const lvPath* path) {
    std::vector<double> v;
    for (int i = 0; i < path->vertices.Size(); ++i)
      v.push_back(D(path->vertices[i].length));
    return v;
  }
  // A tolerance of 0 demands the exact value; it is used where a point must be hit without
  // rounding.
  static void ExpectPoint(const lvVector2& p, double x, double y, double tolerance) {
    EXPECT_NEAR(D(p.x), x, tolerance);
    EXPECT_NEAR(D(p.y), y, tolerance);
  }
};

TEST_F(PathFlattenTest, LoneMoveAndCloseGoesThereAndBack) {
  const lvPath* path = Flattened({VG_MOVE_TO_ABS, VG_CLOSE_PATH}, {2, 3});
  EXPECT_EQ(Flags(path), (std::vector<int>{5, 10, 0x24, 0x28}));
  // There is no length to take a direction from, so the tangents are fixed: along +x for the first
  // pair and along -x for the pair that returns.
  const double tx[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    ExpectPoint(path->vertices[i].point, 2, 3, 0);
    ExpectPoint(path->vertices[i].tangent, tx[i], 0, 0);
    EXPECT_EQ(path->vertices[i].length.Raw(), 0);
  }
}

TEST_F(PathFlattenTest, MovesAloneProduceNothing) {
  const lvPath* path = Flattened({VG_MOVE_TO_ABS, VG_MOVE_TO_REL}, {2, 3, 4, 5});
  EXPECT_EQ(path->vertices.Size(), 0);
  // A segment without vertices still has its span, so spans can be indexed by segment number; -1
  // at both ends marks it as empty.
  ASSERT_EQ(path->spans.Size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(path->spans[i].firstVertex, -1);
    EXPECT_EQ(path->spans[i].lastVertex, -1);
  }
}

TEST_F(PathFlattenTest, OpenTriangleClosesImplicitlyWithoutLength) {
  const lvPath* path =
      Flattened({VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_REL}, {0, 0, 3, 0, 0, 4});
  EXPECT_EQ(Flags(path), (std::vector<int>{5, 8, 4, 10, 0x24, 0x28}));
  // The lines add 3 and 4, giving 7. The implicit closing pair runs from (3, 4) back to (0, 0) but
  // leaves the running length at 7. Its tangent is that line's direction, (-3, -4) / 5.
  EXPECT_EQ(Lengths(path), (std::vector<double>{0, 3, 3, 7, 7, 7}));
  ExpectPoint(path->vertices[5].point, 0, 0, 0);
  ExpectPoint(path->vertices[4].tangent, -0.6, -0.8, 1e-4);
  EXPECT_EQ(path->spans[0].firstVertex, -1);
  // Neighbouring lines do not share a vertex: (3, 0) is stored as vertex 1, ending the first line,
  // and as vertex 2, starting the second, with the same length at both.
  EXPECT_EQ(path->spans[1].firstVertex, 0);
  EXPECT_EQ(path->spans[1].lastVertex, 1);
  EXPECT_EQ(path->spans[2].firstVertex, 2);
  EXPECT_EQ(path->spans[2].lastVertex, 3);
  EXPECT_EQ(D(path->minX), 0);
  EXPECT_EQ(D(path->maxX), 3);
  EXPECT_EQ(D(path->maxY), 4);
}

TEST_F(PathFlattenTest, CloseAddsTheClosingLine) {
  const lvPath* path = Flattened({VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS, VG_CLOSE_PATH},
                                 {0, 0, 3, 0, 3, 4});
  EXPECT_EQ(Flags(path), (std::vector<int>{5, 8, 4, 10, 0x14, 0x18}));
  // Unlike the implicit closing above, the written one counts: its line from (3, 4) to (0, 0) adds
  // 5, so the length goes from 7 to 12. It is a segment, so it has a span of its own, and its
  // flags differ too.
  EXPECT_EQ(Lengths(path), (std::vector<double>{0, 3, 3, 7, 7, 12}));
  EXPECT_EQ(path->spans[3].firstVertex, 4);
  EXPECT_EQ(path->spans[3].lastVertex, 5);
}

TEST_F(PathFlattenTest, SubpathEndingAtItsStartGetsAZeroLengthClose) {
  const lvPath* path = Flattened({VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS, VG_CLOSE_PATH},
                                 {0, 0, 3, 0, 0, 0});
  ASSERT_EQ(path->vertices.Size(), 6);
  // Out 3 and back 3 gives 6, and the close adds nothing. With no closing line to take a direction
  // from, its tangents equal that of the last line, (-1, 0).
  EXPECT_EQ(Lengths(path), (std::vector<double>{0, 3, 3, 6, 6, 6}));
  ExpectPoint(path->vertices[4].tangent, -1, 0, 1e-4);
  ExpectPoint(path->vertices[5].tangent, -1, 0, 1e-4);
}

TEST_F(PathFlattenTest, SoftwareQuadraticHas256PiecesOnTheCurve) {
  const lvPath* path = Flattened({VG_MOVE_TO_ABS, VG_QUAD_TO_ABS}, {0, 0, 50, 100, 100, 0});
  ASSERT_EQ(path->spans[1].firstVertex, 0);
  ASSERT_EQ(path->spans[1].lastVertex, 256);
  // With control point (50, 100) the curve is x = 100t, y = 200t(1 - t), and its derivative (100,
  // 200(1 - 2t)) gives the tangent; at t = 0.5 that is the point (50, 50) heading along +x. Inside
  // a curve one vertex serves both adjoining pieces, hence 257 vertices for 256 pieces and flags
  // at the two ends alone.
  for (int k = 0; k <= 256; ++k) {
    const double t = k / 256.0;
    const lvPathVertex& v = path->vertices[k];
    ExpectPoint(v.point, 100 * t, 200 * t * (1 - t), 4e-3);
    const double dx = 100, dy = 200 * (1 - 2 * t), len = hypot(dx, dy);
    ExpectPoint(v.tangent, dx / len, dy / len, 2e-3);
    EXPECT_EQ(v.flags, k == 0 ? 5 : k == 256 ? 10 : 0) << k;
  }
}

TEST_F(PathFlattenTest, SoftwareCubicEndsExactlyAtItsEndPoint) {
  const lvPath* path = Flattened({VG_MOVE_TO_ABS, VG_CUBIC_TO_ABS}, {0, 0, 0, 30, 30, 30, 30, 0});
  ASSERT_EQ(path->spans[1].lastVertex, 256);
  for (int k = 0; k <= 256; k += 16) {
    const double t = k / 256.0, s = 1 - t;
    // Bernstein terms whose control coordinate is 0 are left out. At t = 0.5 the point is (15,
    // 22.5).
    ExpectPoint(path->vertices[k].point, 3 * s * t * t * 30 + t * t * t * 30,
                3 * s * s * t * 30 + 3 * s * t * t * 30, 4e-3);
  }
  // No tolerance here: error gathered along the curve must not shift the end point, or the next
  // segment would not join it.
  ExpectPoint(path->vertices[256].point, 30, 0, 0);
}

// The GL route splits a straight cubic in halves until each control polygon
// is shorter than the flatness (1.0).
TEST_F(PathFlattenTest, GLRouteSplitsStraightCubicsByPolygonLength) {
  context->useGL = true;
  const double controls[4] = {0, 3, 7, 10};
  // Repeats the halving in one dimension, as all y are 0. The controls rise steadily, so a polygon
  // is as long as its piece. The curve's speed lies between 9 and 10.5 per unit of t: at eight
  // pieces each is at least 1.125 long and is split again, at sixteen each is at most 0.66, so 16
  // come out.
  std::function<int(const double*)> pieces = [&](const double* c) {
    if (fabs(c[1] - c[0]) + fabs(c[2] - c[1]) + fabs(c[3] - c[2]) < 1.0)
      return 1;
    const double m01 = (c[0] + c[1]) / 2, m12 = (c[1] + c[2]) / 2, m23 = (c[2] + c[3]) / 2;
    const double m012 = (m01 + m12) / 2, m123 = (m12 + m23) / 2, mid = (m012 + m123) / 2;
    const double left[4] = {c[0], m01, m012, mid}, right[4] = {mid, m123, m23, c[3]};
    return pieces(left) + pieces(right);
  };
  const lvPath* path = Flattened({VG_MOVE_TO_ABS, VG_CUBIC_TO_ABS}, {0, 0, 3, 0, 7, 0, 10, 0});
  EXPECT_EQ(path->spans[1].lastVertex - path->spans[1].firstVertex, pieces(controls));
  for (int k = 1; k <= path->spans[1].lastVertex; ++k)
    EXPECT_LT(D(path->vertices[k].point.x) - D(path->vertices[k - 1].point.x), 1.0);
  EXPECT_EQ(path->vertices[path->spans[1].lastVertex].flags, 10);
}

// Under a large scale the halves of a straight cubic reach a few raw units,
// where halving gives back the same curve; flattening must still end.
TEST_F(PathFlattenTest, GLRouteStraightCurveUnderAHugeScaleEnds) {
  context->useGL = true;
  VGPath p = NewPath();
  AppendF(p, {VG_MOVE_TO_ABS, VG_CUBIC_TO_ABS}, {0, 0, 1 / 3.0f, 0, 2 / 3.0f, 0, 1, 0});
  lvMatrix3 huge;
  // One surface unit is now 1/30000 of a path unit, about 2.2 raw steps of 16.16, so pieces as
  // short as the flatness have hardly any bits left to halve.
  huge[0][0] = huge[1][1] = lvNumber::FromInt(30000);
  Obj(p)->geometryInSurfaceSpace = 0;
  Obj(p)->Flatten(huge, lvNumber::Zero);
  const int last = Obj(p)->spans[1].lastVertex;
  // Guards against the opposite failure, ending the subdivision far too early.
  EXPECT_GT(last, 1000);
  ExpectPoint(Obj(p)->vertices[last].point, 1, 0, 0);
  // Equal neighbours are accepted because rounding can merge them; a step backwards is not.
  for (int k = 1; k <= last; ++k)
    EXPECT_GE(Obj(p)->vertices[k].point.x.Raw(), Obj(p)->vertices[k - 1].point.x.Raw());
}

// Arcs from (0, 0) to (2, 0) with radius 2: centres (1, +-sqrt 3).
TEST_F(PathFlattenTest, ArcsLieOnTheirCircleAndSweepTheRightWay) {
  // Half the chord is 1, so the centres lie sqrt(4 - 1) from it. Each centre serves two of the
  // arcs, a small one and a large one run in opposite directions, so distance from the centre
  // cannot tell them apart; the halfway point can. About (1, sqrt 3) it is y = -0.27 for the small
  // arc and 3.73 for the large one.
  const double r3 = sqrt(3.0);
  struct Case {
    VGubyte command;
    double centreY;
    double midY;  // the arc's point halfway along its sweep
  } cases[] = {
      {VG_SCCWARC_TO_ABS, r3, r3 - 2},
      {VG_SCWARC_TO_ABS, -r3, 2 - r3},
      {VG_LCCWARC_TO_ABS, -r3, -r3 - 2},
      {VG_LCWARC_TO_ABS, r3, r3 + 2},
  };
  for (const Case& c : cases) {
    const lvPath* path = Flattened({VG_MOVE_TO_ABS, c.command}, {0, 0, 2, 2, 0, 2, 0});
    ASSERT_EQ(path->spans[1].lastVertex, 256) << int(c.command);
    for (int k = 0; k <= 256; ++k) {
      const lvVector2& pt = path->vertices[k].point;
      EXPECT_NEAR(hypot(D(pt.x) - 1, D(pt.y) - c.centreY), 2.0, 3e-3) << k;
    }
    ExpectPoint(path->vertices[128].point, 1, c.midY, 3e-3);
    ExpectPoint(path->vertices[256].point, 2, 0, 0);
  }
}

TEST_F(PathFlattenTest, ArcRadiiTooSmallGrowUntilTheEndsAreReached) {
  // Radius 1 cannot span 4 units: it grows to 2, a half circle about (2, 0).
  const lvPath* circle = Flattened({VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS}, {0, 0, 1, 1, 0, 4, 0});
  for (int k = 0; k <= 256; k += 8)
    EXPECT_NEAR(hypot(D(circle->vertices[k].point.x) - 2, D(circle->vertices[k].point.y)), 2, 5e-3);
  // Counter-clockwise from (0, 0) to (4, 0) leads through the bottom of the circle, hence the
  // negative y.
  ExpectPoint(circle->vertices[128].point, 2, -2, 5e-3);
  // An ellipse with semi-axes 2 and 1 that just reaches.
  const lvPath* ellipse = Flattened({VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS}, {0, 0, 2, 1, 0, 4, 0});
  for (int k = 0; k <= 256; k += 8) {
    // Halving the x offset maps the ellipse onto the unit circle, so one equation checks both
    // axes.
    const double x = (D(ellipse->vertices[k].point.x) - 2) / 2, y = D(ellipse->vertices[k].point.y);
    EXPECT_NEAR(x * x + y * y, 1.0, 5e-3);
  }
  ExpectPoint(ellipse->vertices[128].point, 2, -1, 5e-3);
}

TEST_F(PathFlattenTest, RotatedEllipseArcFollowsTheRotatedEllipse) {
  // Semi-axes 3 and 1 turned by 30 degrees, centred at the origin: from the
  // end of the major axis to the end of the minor one, counter-clockwise.
  const double a = M_PI / 6;
  const double sx = 3 * cos(a), sy = 3 * sin(a), ex = -sin(a), ey = cos(a);
  const lvPath* path = Flattened({VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS},
                                 {float(sx), float(sy), 3, 1, 30, float(ex), float(ey)});
  for (int k = 0; k <= 256; k += 8) {
    const double x = D(path->vertices[k].point.x), y = D(path->vertices[k].point.y);
    // Turns the point back by 30 degrees so that u runs along the major axis and v along the minor
    // one; the start gives u = 3, v = 0.
    const double u = x * cos(a) + y * sin(a), v = -x * sin(a) + y * cos(a);
    EXPECT_NEAR(u * u / 9 + v * v, 1.0, 1e-2) << k;
  }
  // Halfway along the quarter: 45 degrees of the ellipse's parameter.
  const double h = M_PI / 4;
  // In the ellipse's own axes this point is (3 cos h, sin h), about (2.12, 0.71), which is then
  // turned by 30 degrees.
  ExpectPoint(path->vertices[128].point, 3 * cos(h) * cos(a) - sin(h) * sin(a),
              3 * cos(h) * sin(a) + sin(h) * cos(a), 1e-2);
}

TEST_F(PathFlattenTest, GLRouteArcWithShortChordsEndsWithThreePieces) {
  context->useGL = true;
  const lvPath* path =
      Flattened({VG_MOVE_TO_ABS, VG_SCCWARC_TO_ABS}, {0, 0, 0.25f, 0.25f, 0, 0.5f, 0});
  // The half circle is only about 0.79 long, less than the flatness of 1.0, yet it must not
  // collapse into its chord: three pieces remain, with their vertices on the circle about (0.25,
  // 0).
  ASSERT_EQ(path->spans[1].lastVertex - path->spans[1].firstVertex, 3);
  for (int k = 0; k <= 3; ++k) {
    const lvVector2& pt = path->vertices[k].point;
    EXPECT_NEAR(hypot(D(pt.x) - 0.25, D(pt.y)), 0.25, 2e-3) << k;
  }
}

TEST_F(PathFlattenTest, ArcWithoutRadiusIsAStraightPiece) {
  // One zero radius is enough; the other is 5 here. The piece is the line from (0, 0) to (3, 4),
  // with length 5 and tangent (0.6, 0.8).
  const lvPath* path = Flattened({VG_MOVE_TO_ABS, VG_LCWARC_TO_ABS}, {0, 0, 0, 5, 0, 3, 4});
  ASSERT_EQ(path->spans[1].firstVertex, 0);
  ASSERT_EQ(path->spans[1].lastVertex, 1);
  ExpectPoint(path->vertices[0].tangent, 0.6, 0.8, 1e-4);
  EXPECT_EQ(Flags(path), (std::vector<int>{5, 10, 0x24, 0x28}));
  EXPECT_EQ(D(path->vertices[1].length), 5);
}

TEST_F(PathFlattenTest, LengthSaturatesAtTheLargestNumber) {
  const lvPath* path = Flattened(
      {VG_MOVE_TO_ABS, VG_HLINE_TO_ABS, VG_HLINE_TO_ABS, VG_HLINE_TO_ABS}, {0, 0, 30000, 0, 30000});
  // Odd vertices end the three lines. 30000 still fits in 16.16, but 60000 exceeds its limit of
  // just under 32768, so the sum must stay at the largest value instead of wrapping to a negative
  // length.
  EXPECT_EQ(path->vertices[1].length.Raw(), 30000 << 16);
  EXPECT_EQ(path->vertices[3].length.Raw(), INT32_MAX);
  EXPECT_EQ(path->vertices[5].length.Raw(), INT32_MAX);
}

}  // namespace

namespace {

lvVector2 Direction(double degrees) {
  const double r = degrees * M_PI / 180;
  return lvVector2(lvNumber::FromDouble(cos(r)), lvNumber::FromDouble(sin(r)));
}

// Directions between a and b are quantised to 1/256 of the sweep, which runs
// counter-clockwise without the turn flag and clockwise with it.
TEST(DirectionSweep, InterpolationFollowsTheSweepInSteps) {
  // The step is rounded down: t = 0.3 gives 76.8, so 76 of 256 steps. From 30 to -60 the clockwise
  // sweep is 90 degrees and the other 270. Out of range, t = -1 gives the start and t = 1.5 gives
  // step 255, so the end direction itself is not reached.
  struct Case {
    double from, to;
    bool turn;
    double t;
    double expected;  // degrees
  } cases[] = {
      {0, 90, false, 0.5, 45},
      {0, 90, true, 0.5, -135},
      {0, 90, false, 0.3, 76 / 256.0 * 90},
      {0, 90, true, 0.3, -76 / 256.0 * 270},
      {30, -60, true, 0.75, 30 - 67.5},
      {30, -60, false, 0.75, 30 + 0.75 * 270},
      {0, 180, false, 0.25, 45},
      {0, 180, true, 0.25, -45},
      {10, 20, false, 1.5, 10 + 255 / 256.0 * 10},
      {10, 20, false, -1, 10},
  };
  for (const Case& c : cases) {
    const lvVector2 d = lvInterpolateDirectionTurn(Direction(c.from), Direction(c.to),
                                                   lvNumber::FromDouble(c.t), c.turn);
    const double r = c.expected * M_PI / 180;
    // Comparing cosine and sine instead of angles lets -135 and 225 degrees count as the same
    // direction.
    EXPECT_NEAR(d.x.Raw() / 65536.0, cos(r), 2e-3) << c.from << " " << c.to << " " << c.t;
    EXPECT_NEAR(d.y.Raw() / 65536.0, sin(r), 2e-3) << c.from << " " << c.to << " " << c.t;
  }
}

// The precomputed sweep gives exactly what the step-by-step interpolation gives.
TEST(DirectionSweep, TableMatchesTheStepwiseInterpolation) {
  // The pairs lie just below and above a half turn, nearly a full turn apart, across the jump at
  // 180 degrees, and half a degree apart, each swept both ways.
  const double angles[][2] = {{0, 90}, {0, 179}, {0, 181}, {45, 44}, {-170, 170}, {12, 12.5}};
  for (const auto& pair : angles) {
    for (bool turn : {false, true}) {
      const lvVector2 a = Direction(pair[0]), b = Direction(pair[1]);
      const lvDirectionSweep sweep(a, b, turn);
      // Starts below 0 and runs past 1.0 (0x10000) to cover the clamped ends. A step of the sweep
      // is 256 raw units wide, so a stride of 37 samples each one several times, at varying
      // offsets.
      for (int32_t raw = -300; raw <= 0x10000 + 300; raw += 37) {
        const lvNumber t = lvNumber::FromRaw(raw);
        const lvVector2 stepwise = lvInterpolateDirectionTurn(a, b, t, turn);
        ASSERT_EQ(sweep.At(t), stepwise) << pair[0] << " " << pair[1] << " " << turn << " " << raw;
      }
    }
  }
}

}  // namespace
