// Bodies, caps and joins one at a time, on the outline form (5-degree steps,
// as on the software route) and the strip form at the GL route's step for
// them (width 2 at scale 1: its coarsest, 90 degrees, whose chords stay
// within 0.3 of the circle), against regions worked out by hand for width 2
// at the origin. Then the GL route's round pieces of wide strokes, against
// the exact circles.
#include <math.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "stroketest.h"

namespace stroketest {
namespace {

using Route = lvStrokeEmitter::Route;

// A vertex at (x, y) heading at angleDegrees.
lvStrokeVertex Vertex(double x, double y, double angleDegrees, double width = 2.0) {
  const double a = angleDegrees * M_PI / 180.0;
  return lvMakeStrokeVertex(Point(x, y), Point(cos(a), sin(a)), Num(width));
}

struct PieceCase {
  const char* name;
  std::function<void(lvStrokeEmitter&)> emit;
  std::vector<Probe> both;     // hold on either form
  std::vector<Probe> outline;  // fine steps only
  std::vector<Probe> strip;    // the GL route's 90-degree steps only
};

class StrokePieceTest : public StrokeTest {
 protected:
  // Emits one piece and checks its probes on both forms.
  void Check(const PieceCase& c) {
    SCOPED_TRACE(c.name);
    context->useGL = true;  // edges are kept, nothing is filled
    {
      lvRasterizer r;
      lvStrokeEmitter out(&r, lvMatrix3(), lvStrokeEmitter::kSurfaceEdges, lvSoftwareStrokeStep);
      c.emit(out);
      EXPECT_EQ(r.GetStrokePoints().Size(), 0);
      for (const auto* probes : {&c.both, &c.outline}) {
        for (const Probe& p : *probes)
          EXPECT_EQ(Winding(r, p.x, p.y) != 0, p.inside) << "outline at " << p.x << ", " << p.y;
      }
    }
    {
      lvRasterizer r;
      const lvNumber step = lvGLStrokeStepToBuild(lvMatrix3(), Num(2.0));
      EXPECT_EQ(step, Num(90.0));
      lvStrokeEmitter out(&r, lvMatrix3(), lvStrokeEmitter::kUserStrip, step);
      c.emit(out);
      EXPECT_EQ(r.GetRawEdges().Size(), 0);
      for (const auto* probes : {&c.both, &c.strip}) {
        for (const Probe& p : *probes)
          EXPECT_EQ(InStrip(r.GetStrokePoints(), p.x, p.y), p.inside)
              << "strip at " << p.x << ", " << p.y;
      }
    }
  }
};

auto Cap(int style) {
  return [style](lvStrokeEmitter& out) { lvStrokeCapPiece(out, Vertex(0, 0, 0), Num(2.0), style); };
}

// Incoming along +x, outgoing at `turn` degrees, both at the origin.
auto Join(double turn, int style, double miter = 4.0) {
  return [=](lvStrokeEmitter& out) {
    lvStrokeJoinPiece(out, Vertex(0, 0, 0), Vertex(0, 0, turn), Num(2.0), style, Num(miter));
  };
}

TEST_F(StrokePieceTest, CapsCoverTheirShapeBeyondTheEnd) {
  const PieceCase cases[] = {
      {"butt", Cap(VG_CAP_BUTT), {{0.5, 0, false}, {-0.5, 0, false}}, {}, {}},
      {"square",
       Cap(VG_CAP_SQUARE),
       {{0.5, 0.5, true}, {0.9, -0.9, true}, {1.1, 0, false}, {0.5, 1.1, false}, {-0.1, 0, false}},
       {},
       {}},
      // Half disc of radius 1; the coarse form is the triangle L, tip, R.
      {"round",
       Cap(VG_CAP_ROUND),
       {{0.5, 0, true}, {0.2, 0.6, true}, {1.05, 0, false}, {0.8, 0.8, false}, {-0.1, 0, false}},
       {{0.65, 0.65, true}},
       {{0.65, 0.65, false}}},
  };
  for (const PieceCase& c : cases)
    Check(c);
}

TEST_F(StrokePieceTest, JoinsFillTheOuterCorner) {
  const PieceCase cases[] = {
      // Right turn: the outer corner is the square [0, 1] x [0, 1].
      {"miter right turn",
       Join(-90, VG_JOIN_MITER),
       {{0.3, 0.5, true},
        {0.7, 0.6, true},
        {0.9, 0.9, true},
        {1.1, 1.1, false},
        {-0.1, 0.5, false},
        {0.5, -0.1, false}},
       {},
       {}},
      // Left turn: the outer corner is [0, 1] x [-1, 0].
      {"miter left turn",
       Join(90, VG_JOIN_MITER),
       {{0.3, -0.5, true},
        {0.7, -0.6, true},
        {0.9, -0.9, true},
        {0.5, 0.5, false},
        {1.1, -1.1, false}},
       {},
       {}},
      {"bevel", Join(-90, VG_JOIN_BEVEL), {{0.3, 0.3, true}, {0.6, 0.6, false}}, {}, {}},
      // A miter limit below the ratio sqrt(2) of a right angle bevels.
      {"miter over limit",
       Join(-90, VG_JOIN_MITER, 1.0),
       {{0.3, 0.3, true}, {0.6, 0.6, false}},
       {},
       {}},
      // A quarter disc; one 90-degree step leaves only the bevel.
      {"round",
       Join(-90, VG_JOIN_ROUND),
       {{0.3, 0.3, true}, {0.8, 0.8, false}},
       {{0.65, 0.65, true}},
       {{0.65, 0.65, false}}},
      // Interior angle 20 degrees: ratio 1 / sin(10) = 5.76.
      {"sharp miter under limit 6", Join(-160, VG_JOIN_MITER, 6.0), {{3.0, 0.9, true}}, {}, {}},
      {"sharp miter over limit 4", Join(-160, VG_JOIN_MITER, 4.0), {{3.0, 0.9, false}}, {}, {}},
  };
  for (const PieceCase& c : cases)
    Check(c);
}

TEST_F(StrokePieceTest, MiterBeyondTheNumberRangeStopsAtItsEnd) {
  // Width 2000, interior angle 2 degrees: the tip lies 57290 units ahead,
  // beyond the number range; it stops at the largest number, still ahead.
  context->useGL = true;
  lvRasterizer r;
  lvStrokeEmitter out(&r, lvMatrix3(), lvStrokeEmitter::kSurfaceEdges, lvSoftwareStrokeStep);
  lvStrokeJoinPiece(out, Vertex(0, 0, 0, 2000), Vertex(0, 0, -178, 2000), Num(2000.0),
                    VG_JOIN_MITER, Num(1000.0));
  EXPECT_NE(Winding(r, 20000, 900), 0);
  EXPECT_EQ(Winding(r, -5000, 900), 0);
}

TEST_F(StrokePieceTest, StraightBodyIsTheRectangleAroundIt) {
  const PieceCase body = {"body",
                          [](lvStrokeEmitter& out) {
                            lvStrokeBodyPiece(out, Vertex(0, 0, 0), Vertex(10, 0, 0), Num(2.0));
                          },
                          {{5, 0.9, true},
                           {0.1, -0.9, true},
                           {9.9, 0, true},
                           {5, 1.1, false},
                           {-0.1, 0, false},
                           {10.1, 0, false}},
                          {},
                          {}};
  Check(body);
}

TEST_F(StrokePieceTest, RoundPiecesUseOneSubPiecePerStep) {
  // The counts of the round pieces: a half turn takes 36 sub-pieces at 5
  // degrees and 2 at 90 (the GL route's coarsest); a join of 87.5 degrees 18
  // and 1. Seen as outline edges and as strip points.
  EXPECT_EQ(lvStrokeStepCount(Num(180.0), lvSoftwareStrokeStep), 36);
  EXPECT_EQ(lvStrokeStepCount(Num(90.0), lvSoftwareStrokeStep), 18);
  EXPECT_EQ(lvStrokeStepCount(Num(180.0), Num(90.0)), 2);
  EXPECT_EQ(lvStrokeStepCount(Num(90.0), Num(90.0)), 1);
  EXPECT_EQ(lvStrokeStepCount(Num(1.0), Num(90.0)), 1);
  EXPECT_EQ(lvStrokeStepCount(lvNumber::Zero, lvSoftwareStrokeStep), 0);

  context->useGL = true;
  struct {
    std::function<void(lvStrokeEmitter&)> emit;
    int outlineEdges;  // sub-pieces plus the sides back to the centre
    int stripPoints;
  } cases[] = {
      {Cap(VG_CAP_ROUND), 36 + 2, 6},
      {Join(-87.5, VG_JOIN_ROUND), 18 + 3, 5},
      // Collinear segments: no interior points, the outline only closes up.
      {Join(0, VG_JOIN_ROUND), 1 + 3, 0},
  };
  for (auto& c : cases) {
    lvRasterizer outline, strip;
    lvStrokeEmitter a(&outline, lvMatrix3(), lvStrokeEmitter::kSurfaceEdges, lvSoftwareStrokeStep);
    lvStrokeEmitter b(&strip, lvMatrix3(), lvStrokeEmitter::kUserStrip, Num(90.0));
    c.emit(a);
    c.emit(b);
    EXPECT_EQ(outline.GetRawEdges().Size(), c.outlineEdges);
    EXPECT_EQ(strip.GetStrokePoints().Size(), c.stripPoints);
  }
}

// Distance from p to the triangle abc (0 inside), in double.
double DistanceToTriangle(const double p[2], const double t[3][2]) {
  auto cross = [](const double* a, const double* b, const double* c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  };
  const double c0 = cross(t[0], t[1], p), c1 = cross(t[1], t[2], p), c2 = cross(t[2], t[0], p);
  if ((c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0))
    return 0;
  double best = 1e300;
  for (int k = 0; k < 3; ++k) {
    const double* a = t[k];
    const double* b = t[(k + 1) % 3];
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double len2 = dx * dx + dy * dy;
    double f = len2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0;
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    best = std::min(best, hypot(a[0] + f * dx - p[0], a[1] + f * dy - p[1]));
  }
  return best;
}

// A 2x2 matrix in double, with how it lengthens vectors at most.
struct Linear {
  double a, b, c, d;  // x' = a x + c y, y' = b x + d y
  void Apply(double x, double y, double out[2]) const {
    out[0] = a * x + c * y;
    out[1] = b * x + d * y;
  }
  lvMatrix3 ToNumbers() const {
    return lvMatrix3(Num(a), Num(c), lvNumber::Zero, Num(b), Num(d), lvNumber::Zero, lvNumber::Zero,
                     lvNumber::Zero, lvNumber::One);
  }
  Linear Times(double s) const { return {a * s, b * s, c * s, d * s}; }
  // The larger singular value.
  double Stretch() const {
    const double squares = a * a + b * b + c * c + d * d, det = a * d - b * c;
    return sqrt((squares + sqrt(std::max(0.0, squares * squares - 4 * det * det))) / 2);
  }
};

// How far, in surface units under m, the exact arc of radius h around the
// origin from angle `from` to `to` (degrees, either way) lies from the
// strip's triangles at the most.
double ArcDistanceFromStrip(const lvArray2<lvVector2>& pts, const Linear& m, double h, double from,
                            double to) {
  std::vector<std::array<std::array<double, 2>, 3>> triangles;
  for (int i = 0; i + 2 < pts.Size(); ++i) {
    std::array<std::array<double, 2>, 3> t;
    for (int k = 0; k < 3; ++k)
      m.Apply(D(pts[i + k].x), D(pts[i + k].y), t[k].data());
    triangles.push_back(t);
  }
  double worst = 0;
  const int samples = 2000;
  for (int i = 0; i <= samples; ++i) {
    const double a = (from + (to - from) * i / samples) * M_PI / 180;
    double p[2];
    m.Apply(h * cos(a), h * sin(a), p);
    double best = 1e300;
    for (const auto& t : triangles) {
      const double tri[3][2] = {{t[0][0], t[0][1]}, {t[1][0], t[1][1]}, {t[2][0], t[2][1]}};
      best = std::min(best, DistanceToTriangle(p, tri));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

// The GL route's round caps and joins for strokes of growing width under
// scales, a rotation and a stretch: every chord stays within the flatness (1)
// of its circle in surface units, under the matrix and at lengths sqrt(8)
// times longer (the largest the stroke cache reuses the strip at), and no
// strip point lies outside the circle. The pieces stay few: no more than
// twice the fewest equal ones that hold the tolerance at that larger scale,
// and two for a cap (90 degrees) where those already do.
TEST_F(StrokePieceTest, GLRoundPiecesStayWithinTheFlatness) {
  context->useGL = true;
  lvPath* path = MakePath({VG_MOVE_TO_ABS}, {0, 0});
  path->geometryInSurfaceSpace = 0;
  const double r33 = 33 * M_PI / 180;
  const struct {
    double width;
    Linear m;
  } cases[] = {
      {2, {1, 0, 0, 1}},     {6, {1, 0, 0, 1}},
      {24, {1, 0, 0, 1}},    {1, {20 * cos(r33), 20 * sin(r33), -20 * sin(r33), 20 * cos(r33)}},
      {2.5, {9, 0, 0, 2.5}}, {40, {0.5, 0, 0.25, 0.5}},
      {300, {4, 0, 0, 4}},
  };
  const double h = 1.0;  // half the width in user units, as the pieces below are drawn
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << " under " << c.m.a << ", " << c.m.b
                                      << ", " << c.m.c << ", " << c.m.d);
    // The stroke of width w under m is the stroke of width 2 under m * w/2.
    const Linear m = c.m.Times(c.width / 2);
    const lvMatrix3 numbers = m.ToNumbers();
    const double reuse = sqrt(8.0);
    // Equal pieces of a half turn that hold the tolerance at the reuse scale.
    const double radius = reuse * m.Stretch();
    const double fewest = 180 / (2 * acos(std::max(-1.0, 1 - 1 / radius)) * 180 / M_PI);
    lvRasterizer cap, join;
    {
      lvStrokeEmitter out = lvStrokeEmitter::ForPath(*path, &cap, numbers, Num(2.0));
      lvStrokeCapPiece(out, Vertex(0, 0, 0), Num(2.0), VG_CAP_ROUND);
    }
    {
      lvStrokeEmitter out = lvStrokeEmitter::ForPath(*path, &join, numbers, Num(2.0));
      lvStrokeJoinPiece(out, Vertex(0, 0, 0), Vertex(0, 0, -150), Num(2.0), VG_JOIN_ROUND,
                        Num(4.0));
    }
    for (const Linear& at : {m, m.Times(reuse)}) {
      EXPECT_LE(ArcDistanceFromStrip(cap.GetStrokePoints(), at, h, 90, -90), 1.0 + 1.0 / 64);
      EXPECT_LE(ArcDistanceFromStrip(join.GetStrokePoints(), at, h, 90, -60), 1.0 + 1.0 / 64);
    }
    for (const lvRasterizer* r : {&cap, &join}) {
      const lvArray2<lvVector2>& pts = r->GetStrokePoints();
      for (int i = 0; i < pts.Size(); ++i)
        EXPECT_LE(hypot(D(pts[i].x), D(pts[i].y)), h + 1e-4);
    }
    // A cap of n pieces has 2n + 2 strip points.
    const int pieces = (cap.GetStrokePoints().Size() - 2) / 2;
    if (fewest <= 2)
      EXPECT_EQ(pieces, 2);
    else
      EXPECT_LE(pieces, 2 * ceil(fewest));
  }
}

TEST_F(StrokePieceTest, OutlineFormsApplyTheMatrixStripsStayInUserSpace) {
  context->useGL = true;
  const lvMatrix3 scale(Num(2.0), lvNumber::Zero, Num(5.0), lvNumber::Zero, Num(2.0),
                        lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  const lvStrokeVertex from = Vertex(0, 0, 0), to = Vertex(10, 0, 0);
  lvRasterizer outline, strip;
  lvStrokeEmitter a(&outline, scale, lvStrokeEmitter::kSurfaceEdges, lvSoftwareStrokeStep);
  lvStrokeEmitter b(&strip, scale, lvStrokeEmitter::kUserStrip, Num(90.0));
  lvStrokeBodyPiece(a, from, to, Num(2.0));
  lvStrokeBodyPiece(b, from, to, Num(2.0));
  EXPECT_NE(Winding(outline, 24.9, 1.9), 0);
  EXPECT_EQ(Winding(outline, 25.1, 0), 0);
  EXPECT_EQ(Winding(outline, 4.9, 0), 0);
  EXPECT_TRUE(InStrip(strip.GetStrokePoints(), 9.9, 0.9));
  EXPECT_FALSE(InStrip(strip.GetStrokePoints(), 10.1, 0));
}

// The stroker's sweeps give exactly what the step-by-step interpolation
// gives, whatever order the fractions are asked in: rising (as the pieces
// ask), falling, repeated, and outside 0 .. 1.
TEST_F(StrokePieceTest, SweepsMatchTheStepwiseInterpolation) {
  const double angles[][2] = {{0, 90}, {0, 179}, {0, 181}, {45, 44}, {-170, 170}, {12, 12.5}};
  const lvStrokeSweep::Way ways[] = {lvStrokeSweep::kSmaller, lvStrokeSweep::kCounterClockwise,
                                     lvStrokeSweep::kClockwise};
  auto direction = [](double degrees) {
    const double r = degrees * M_PI / 180;
    return Point(cos(r), sin(r));
  };
  for (const auto& pair : angles) {
    const lvVector2 a = direction(pair[0]), b = direction(pair[1]);
    for (lvStrokeSweep::Way way : ways) {
      auto stepwise = [&](lvNumber t) {
        return way == lvStrokeSweep::kSmaller
                   ? lvInterpolateDirection(a, b, t)
                   : lvInterpolateDirectionTurn(a, b, t, way == lvStrokeSweep::kClockwise);
      };
      std::vector<int32_t> raws;
      for (int32_t raw = -300; raw <= 0x10000 + 300; raw += 37)
        raws.push_back(raw);
      for (int32_t raw = 0x10000 + 200; raw >= -200; raw -= 1009)
        raws.push_back(raw);
      for (int n : {2, 3, 7, 36})
        for (int i = 1; i <= n; ++i)
          raws.push_back((Num(i) / Num(n)).Raw());
      lvStrokeSweep sweep(a, b, way);
      for (int32_t raw : raws) {
        const lvNumber t = lvNumber::FromRaw(raw);
        ASSERT_EQ(sweep.At(t), stepwise(t))
            << pair[0] << " " << pair[1] << " way " << way << " t " << raw;
      }
    }
  }
}

TEST_F(StrokePieceTest, InterpolatedDirectionsFollowTheSmallerAngle) {
  // The result sits at floor(256 t) / 256 of the sweep from a to b.
  struct {
    double a, b, t;
  } cases[] = {
      {0, 90, 0.5},  {0, -90, 0.25}, {170, -170, 0.5},
      {0, 179, 0.5}, {30, 60, 1.0},  {-45, 135.5, 0.75},
  };
  for (const auto& c : cases) {
    double sweep = fmod(c.b - c.a + 540.0, 360.0) - 180.0;
    const double want = c.a + sweep * floor(c.t * 256.0) / 256.0;
    const double ra = c.a * M_PI / 180, rb = c.b * M_PI / 180;
    const lvVector2 d =
        lvInterpolateDirection(Point(cos(ra), sin(ra)), Point(cos(rb), sin(rb)), Num(c.t));
    const double got = atan2(D(d.y), D(d.x)) * 180.0 / M_PI;
    EXPECT_NEAR(fmod(got - want + 540.0, 360.0) - 180.0, 0.0, 0.5)
        << c.a << " to " << c.b << " at " << c.t;
    EXPECT_NEAR(D(d.x) * D(d.x) + D(d.y) * D(d.y), 1.0, 1e-3);
  }
}

}  // namespace
}  // namespace stroketest
