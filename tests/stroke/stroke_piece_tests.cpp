// Bodies, caps and joins one at a time, on the outline form (5-degree steps,
// as on the software route) and the strip form (90-degree steps, as on the
// GL route), against regions worked out by hand for width 2 at the origin.
#include <math.h>

#include <functional>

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
  std::vector<Probe> strip;    // coarse steps only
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
      lvStrokeEmitter out(&r, lvMatrix3(), lvStrokeEmitter::kUserStrip, Num(90.0));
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
  // degrees and 2 at 90; a join of 87.5 degrees 18 and 1. Seen as outline
  // edges and as strip points.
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
