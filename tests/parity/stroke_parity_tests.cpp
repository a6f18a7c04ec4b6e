// Strokes on both routes and against point sampling of the exact stroke:
// every cap and join, miter limits, dashes with phases and resets, closed
// and open subpaths, curved centre lines, under rotation, scale and shear;
// wide round caps and joins at several scales, also from strips cached at
// another scale. The allowance is 1/16 pixel around straight outlines;
// round caps and joins add the flattening tolerance (the flatness, 1 pixel,
// or the software route's 5-degree steps where those stray further), curves
// their flattening.
#include <math.h>

#include "pathscene.h"

namespace parity {
namespace {

using exact::Matrix;
using exact::PathData;
using exact::StrokeStyle;

StrokeStyle Style(double width, VGCapStyle cap, VGJoinStyle join, double miter = 4) {
  StrokeStyle s;
  s.width = width;
  s.cap = cap;
  s.join = join;
  s.miterLimit = miter;
  return s;
}

PathScene Stroked(const std::string& name, int width, int height, std::vector<DrawnPath> paths,
                  const Matrix& matrix) {
  return MakeScene(name, width, height, std::move(paths), matrix);
}

// An open zigzag with a sharp, a right and an obtuse turn, off the pixel
// grid; and a closed triangle.
PathData Zigzag() {
  PathData p;
  p.Add(M, {8.3f, 10.2f})
      .Add(L, {30.1f, 50.7f})
      .Add(L, {36.6f, 14.4f})
      .Add(L, {55.2f, 14.9f})
      .Add(L, {47.3f, 40.1f});
  return p;
}

PathData Triangle() {
  PathData p;
  p.Add(M, {12.2f, 50.3f}).Add(L, {50.4f, 56.1f}).Add(L, {28.9f, 30.6f}).Add(Z, {});
  return p;
}

class StrokeParityTest : public PathParityTest {
 protected:
  // The path stroked under `first`, the surface cleared, and the same path
  // stroked under `then`: on the GL route the second draw may reuse the
  // strip the first one cached. Both routes and the reference must show the
  // stroke under `then`.
  void CheckStrokedTwice(const std::string& name, int width, int height, const PathData& path,
                         const StrokeStyle& style, const Matrix& first, const Matrix& then) {
    SCOPED_TRACE(name);
    const exact::ShapePtr shape = exact::StrokeShape(path, then, style);
    Allowance allowance(width, height);
    allowance.Allow(*shape);
    auto scene = [&]() {
      SetColorPaint(1, 1, 1);
      SetStroke(style);
      VGPath p = MakePath(path);
      LoadMatrix(first);
      vgDrawPath(p, VG_STROKE_PATH);
      const VGfloat black[4] = {0, 0, 0, 1};
      vgSetfv(VG_CLEAR_COLOR, 4, black);
      vgClear(0, 0, width, height);
      LoadMatrix(then);
      vgDrawPath(p, VG_STROKE_PATH);
      vgDestroyPath(p);
    };
    const Pictures both = ExpectRoutesAgree(width, height, scene, allowance);
    EXPECT_GT(both.software.CountNot(kBlack), 0);
    ExpectMatches(both.gl, Reference(width, height, {shape}), allowance,
                  "GL route against the reference");
  }
};

const VGCapStyle kCaps[] = {VG_CAP_BUTT, VG_CAP_ROUND, VG_CAP_SQUARE};
const VGJoinStyle kJoins[] = {VG_JOIN_MITER, VG_JOIN_ROUND, VG_JOIN_BEVEL};

const char* CapName(VGCapStyle c) {
  return c == VG_CAP_BUTT ? "butt" : c == VG_CAP_ROUND ? "round" : "square";
}
const char* JoinName(VGJoinStyle j) {
  return j == VG_JOIN_MITER ? "miter" : j == VG_JOIN_ROUND ? "round" : "bevel";
}

// Every cap with every join, on an open zigzag and a closed triangle.
TEST_F(StrokeParityTest, EveryCapAndJoin) {
  for (VGCapStyle cap : kCaps)
    for (VGJoinStyle join : kJoins) {
      const StrokeStyle style = Style(4.5, cap, join, 10);
      Check(Stroked(std::string(CapName(cap)) + " " + JoinName(join), 64, 64,
                    {DrawnPath::Stroke(Zigzag(), style), DrawnPath::Stroke(Triangle(), style)},
                    Matrix()));
    }
}

// Miter limits on both sides of a join's ratio: a 40-degree turn has the
// ratio 1 / sin(20 degrees) = 2.92, beveled below that limit, mitered above.
TEST_F(StrokeParityTest, MiterLimits) {
  PathData wedge;
  const double a = 140 * M_PI / 180;
  wedge.Add(M, {10.3f, 20.1f})
      .Add(L, {40.2f, 20.1f})
      .Add(L, {float(40.2 + 25 * cos(a)), float(20.1 + 25 * sin(a))});
  for (double limit : {1.0, 2.9, 2.95, 8.0})
    Check(Stroked("limit " + std::to_string(limit), 64, 48,
                  {DrawnPath::Stroke(wedge, Style(6, VG_CAP_BUTT, VG_JOIN_MITER, limit))},
                  Matrix()));
}

// Dashes: on and off lengths, phases, an odd last entry (ignored), and two
// subpaths that continue the pattern or restart it (phase reset); with each
// cap, so that dash ends show.
TEST_F(StrokeParityTest, Dashes) {
  PathData twoLines;
  twoLines.Add(M, {4.3f, 10.2f}).Add(L, {59.7f, 12.6f}).Add(L, {58.2f, 40.4f});
  twoLines.Add(M, {6.1f, 52.3f}).Add(L, {57.9f, 55.1f});
  struct Dash {
    std::vector<double> pattern;
    double phase;
    bool reset;
  } const dashes[] = {{{7, 3}, 0, false}, {{5, 2.5, 1.5, 2}, 3.25, false}, {{6, 4, 9}, 11, true}};
  for (const Dash& d : dashes)
    for (VGCapStyle cap : kCaps) {
      StrokeStyle style = Style(3, cap, VG_JOIN_MITER);
      style.dash = d.pattern;
      style.dashPhase = d.phase;
      style.dashPhaseReset = d.reset;
      Check(Stroked(std::string("dashes ") + CapName(cap) + " phase " + std::to_string(d.phase), 64,
                    64, {DrawnPath::Stroke(twoLines, style)}, Matrix()));
    }
}

// Strokes under the path matrix: a rotation, a scale that differs per axis
// (the stroke widens unevenly), a shear, and a mirror.
TEST_F(StrokeParityTest, Transforms) {
  const Matrix transforms[] = {
      Matrix::Translate(48, 48) * Matrix::Rotate(27) * Matrix::Translate(-32, -32),
      Matrix::Translate(4, 6) * Matrix::Scale(1.4, 0.75),
      Matrix::Translate(-6, 2) * Matrix::Shear(0.35, -0.12),
      Matrix::Translate(80, 0) * Matrix::Scale(-1.2, 1.2),
  };
  int k = 0;
  for (const Matrix& m : transforms)
    for (VGJoinStyle join : kJoins) {
      const StrokeStyle style = Style(3.5, kCaps[k % 3], join, 6);
      Check(Stroked("transform " + std::to_string(k++), 96, 96,
                    {DrawnPath::Stroke(Zigzag(), style), DrawnPath::Stroke(Triangle(), style)}, m));
    }
}

// Curved centre lines: a circle of arcs, a quadratic and a cubic, stroked
// with round joins (within a curve the pieces turn a little at every vertex).
TEST_F(StrokeParityTest, CurvedCentreLines) {
  PathData circle;
  circle.Add(M, {52, 32})
      .Add(VG_SCCWARC_TO_ABS, {20, 20, 0, 12, 32})
      .Add(VG_SCCWARC_TO_ABS, {20, 20, 0, 52, 32})
      .Add(Z, {});
  PathData curves;
  curves.Add(M, {6.2f, 8.1f})
      .Add(VG_QUAD_TO_ABS, {30.3f, 40.2f, 58.4f, 10.6f})
      .Add(VG_CUBIC_TO_ABS, {50.1f, 40.3f, 20.2f, 60.2f, 8.4f, 44.1f});
  for (double width : {1.5, 4.0})
    Check(Stroked("curves width " + std::to_string(width), 64, 64,
                  {DrawnPath::Stroke(circle, Style(width, VG_CAP_BUTT, VG_JOIN_ROUND)),
                   DrawnPath::Stroke(curves, Style(width, VG_CAP_ROUND, VG_JOIN_ROUND))},
                  Matrix()));
}

// Thin and wide strokes, a 2-pixel square's outline, and a stroke around
// the whole surface.
TEST_F(StrokeParityTest, ThinWideAndWholeSurfaceStrokes) {
  PathData frame = Rectangle(0.5, 0.5, 63.5, 47.5);
  PathData small = Rectangle(20.25, 20.25, 22.25, 22.25);
  PathData line;
  line.Add(M, {5.2f, 30.3f}).Add(L, {58.6f, 41.2f});
  Check(Stroked("thin, wide and framing", 64, 48,
                {DrawnPath::Stroke(frame, Style(1, VG_CAP_BUTT, VG_JOIN_MITER)),
                 DrawnPath::Stroke(small, Style(0.75, VG_CAP_SQUARE, VG_JOIN_BEVEL)),
                 DrawnPath::Stroke(line, Style(11, VG_CAP_SQUARE, VG_JOIN_MITER))},
                Matrix()));
}

// Strokes at coordinates near the end of the number range, brought onto the
// surface by the matrix, and a line spanning the whole range, straight and
// rotated (its far ends then lie beyond the range in surface space).
TEST_F(StrokeParityTest, CoordinatesNearTheNumberRange) {
  PathData near;
  near.Add(M, {30008.3f, 30010.2f})
      .Add(L, {30030.1f, 30050.7f})
      .Add(L, {30055.2f, 30014.9f})
      .Add(Z, {});
  PathData across;
  across.Add(M, {-32000, -31990.3f}).Add(L, {32000, 32010.7f});
  const StrokeStyle style = Style(3, VG_CAP_SQUARE, VG_JOIN_MITER);
  const PathScene cases[] = {
      Stroked("near 30000", 64, 64, {DrawnPath::Stroke(near, style)},
              Matrix::Translate(-30000, -30000)),
      Stroked("across the range", 64, 64, {DrawnPath::Stroke(across, style)}, Matrix()),
      Stroked("across the range, rotated", 64, 64, {DrawnPath::Stroke(across, style)},
              Matrix::Translate(32, 32) * Matrix::Rotate(10) * Matrix::Translate(-32, -32)),
  };
  for (const PathScene& c : cases)
    Check(c);
}

// An open V with a sharp turn, inside (0, 0)-(12, 12) times `size`.
PathData Vee(float size = 1) {
  PathData p;
  p.Add(M, {2.25f * size, 9.5f * size})
      .Add(L, {6.5f * size, 2.75f * size})
      .Add(L, {10.25f * size, 10.5f * size});
  return p;
}

// A subpath without length at (x, y): its two caps make a dot.
DrawnPath Dot(float x, float y, double width) {
  PathData p;
  p.Add(M, {x, y}).Add(Z, {});
  return DrawnPath::Stroke(p, Style(width, VG_CAP_ROUND, VG_JOIN_ROUND));
}

DrawnPath RoundVee(float size, double width) {
  return DrawnPath::Stroke(Vee(size), Style(width, VG_CAP_ROUND, VG_JOIN_ROUND));
}

// Round caps and joins of wide strokes, their radii 5 to 30 pixels on the
// surface: at scale 1 and under scales, a rotation and a stretch along one
// axis; dots (discs) of several radii. They are circles (ellipses under the
// stretch) on the GL route too, within the flatness; also with read-back
// blending, where the GL route builds them in surface space.
TEST_F(StrokeParityTest, WideRoundCapsAndJoinsAtSeveralScales) {
  const Matrix centred = Matrix::Translate(-6.5, -6.5);
  const PathScene cases[] = {
      Stroked("width 24 at scale 1", 96, 96, {RoundVee(8, 24)}, Matrix()),
      Stroked("width 3 at scale 8", 96, 96, {RoundVee(1, 3)}, Matrix::Scale(8, 8)),
      Stroked("width 1 at scale 20, rotated", 96, 96, {RoundVee(1, 1)},
              Matrix::Translate(48, 48) * Matrix::Rotate(33) * Matrix::Scale(20, 20) * centred),
      Stroked("width 2.5 stretched 9 by 2.5", 96, 96, {RoundVee(1, 2.5)},
              Matrix::Translate(48, 48) * Matrix::Rotate(-20) * Matrix::Scale(9, 2.5) * centred),
      Stroked("dots", 96, 96,
              {Dot(8.25f, 8.5f, 4), Dot(10.5f, 85.25f, 10), Dot(80.25f, 15.5f, 30),
               Dot(48.5f, 48.25f, 60)},
              Matrix()),
  };
  for (const PathScene& c : cases) {
    Check(c);
    PathScene lighten = c;
    lighten.name += ", lighten";
    lighten.blend = VG_BLEND_LIGHTEN;
    Check(lighten);
  }
}

// A stroke strip cached at one scale and drawn at another holds its round
// pieces within the flatness there too: cached at scale 1 and drawn at 8
// (the areas grew 64 times: built again), at 2.8 (reused: the pieces were
// built fine enough for the scales the strip is reused at), and under a
// stretch of 7.9 along one axis, which grows areas less than 8 times but
// lengths more than the pieces were built for; cached at 8 and drawn at 1.
TEST_F(StrokeParityTest, CachedRoundPiecesRedrawnAtOtherScales) {
  const Matrix one;
  CheckStrokedTwice("scale 1, then 8", 96, 96, Vee(), Style(3, VG_CAP_ROUND, VG_JOIN_ROUND), one,
                    Matrix::Scale(8, 8));
  CheckStrokedTwice("scale 1, then 2.8", 96, 96, Vee(2.5f), Style(6, VG_CAP_ROUND, VG_JOIN_ROUND),
                    one, Matrix::Scale(2.8, 2.8));
  CheckStrokedTwice("scale 8, then 1", 96, 96, Vee(7), Style(20, VG_CAP_ROUND, VG_JOIN_ROUND),
                    Matrix::Scale(8, 8), one);
  // A dot of width 12: an ellipse 95 pixels long and 12 high once stretched.
  PathData dot;
  dot.Add(M, {0.25f, 0.5f}).Add(Z, {});
  CheckStrokedTwice("scale 1, then stretched 7.9 by 1", 128, 32, dot,
                    Style(12, VG_CAP_ROUND, VG_JOIN_ROUND), Matrix::Translate(16, 16),
                    Matrix::Translate(64, 16) * Matrix::Scale(7.9, 1));
}

}  // namespace
}  // namespace parity
