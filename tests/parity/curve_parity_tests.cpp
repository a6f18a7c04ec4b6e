// Curves and arcs filled on both routes and against point sampling of the
// exact shapes: vgu ellipses and round rectangles, quadratic and cubic
// segments in every form, arcs of the four kinds (near a half turn, nearly
// flat, with radii too small for their chord), under transforms, drawn with
// plain and read-back blending. The allowance around a curve is the larger
// route's flattening tolerance plus 1/16 pixel.
#include <VG/vgu.h>
#include <math.h>

#include "pathscene.h"

namespace parity {
namespace {

using exact::Matrix;
using exact::PathData;

DrawnPath Ellipse(double cx, double cy, double w, double h) {
  DrawnPath d;
  d.build = [=](VGPath p) {
    EXPECT_EQ(vguEllipse(p, float(cx), float(cy), float(w), float(h)), VGU_NO_ERROR);
  };
  d.shape = [=](const Matrix& m) { return exact::EllipseShape(cx, cy, w, h, m); };
  return d;
}

DrawnPath RoundRect(double x, double y, double w, double h, double aw, double ah) {
  DrawnPath d;
  d.build = [=](VGPath p) {
    EXPECT_EQ(vguRoundRect(p, float(x), float(y), float(w), float(h), float(aw), float(ah)),
              VGU_NO_ERROR);
  };
  d.shape = [=](const Matrix& m) { return exact::RoundRectShape(x, y, w, h, aw, ah, m); };
  return d;
}

// A unit circle of four cubics (the usual 0.5523 handles).
PathData CubicCircle() {
  const float k = 0.5522847f;
  PathData p;
  p.Add(M, {1, 0})
      .Add(VG_CUBIC_TO_ABS, {1, k, k, 1, 0, 1})
      .Add(VG_CUBIC_TO_ABS, {-k, 1, -1, k, -1, 0})
      .Add(VG_CUBIC_TO_ABS, {-1, -k, -k, -1, 0, -1})
      .Add(VG_CUBIC_TO_ABS, {k, -1, 1, -k, 1, 0})
      .Add(Z, {});
  return p;
}

class CurveParityTest : public PathParityTest {};

// Arc circles match point sampling of the exact circle: radius 100 from
// vguEllipse (and so covers pi r^2 to within 0.5%), and radius 1 drawn at
// scale 25 with plain and with read-back blending (LIGHTEN), which must
// flatten in surface units as finely as plain blending.
TEST_F(CurveParityTest, CirclesMatchTheExactCircle) {
  const Pictures large =
      Check(MakeScene("vguEllipse radius 100", 240, 320, {Ellipse(120, 160, 200, 200)}, Matrix()));
  const double area = M_PI * 100 * 100;
  EXPECT_NEAR(large.gl.CountNot(kBlack), area, 0.005 * area);
  EXPECT_NEAR(large.software.CountNot(kBlack), area, 0.005 * area);
  const Matrix at25 = Matrix::Translate(32, 32) * Matrix::Scale(25, 25);
  for (VGBlendMode blend : {VG_BLEND_SRC_OVER, VG_BLEND_LIGHTEN})
    Check(MakeScene("radius 1 at scale 25", 64, 64, {Ellipse(0, 0, 2, 2)}, at25, blend));
}

// The read-back branch (LIGHTEN) flattens like plain blending, for arcs
// and for cubics: the GL route lights as many pixels either way, to within
// the few its surface-space vertices may tip at the outline.
TEST_F(CurveParityTest, ReadBackBlendingFlattensLikePlainBlending) {
  const Matrix at25 = Matrix::Translate(32, 32) * Matrix::Scale(25, 25);
  const DrawnPath circles[] = {Ellipse(0, 0, 2, 2), DrawnPath::Fill(CubicCircle())};
  for (const DrawnPath& circle : circles) {
    const Pictures plain = Check(MakeScene("plain", 64, 64, {circle}, at25));
    const Pictures lighten = Check(MakeScene("lighten", 64, 64, {circle}, at25, VG_BLEND_LIGHTEN));
    EXPECT_NEAR(lighten.gl.CountNot(kBlack), plain.gl.CountNot(kBlack), 2);
  }
}

// A quadratic whose coordinates pass 16384, drawn at 1/512: nothing strays
// from its exact shape.
TEST_F(CurveParityTest, FarQuadraticAtASmallScale) {
  PathData quad;
  quad.Add(M, {20000, 0}).Add(VG_QUAD_TO_ABS, {22000, 4000, 24000, 0}).Add(Z, {});
  Check(MakeScene("quadratic at 20000", 64, 16, {DrawnPath::Fill(quad)},
                  Matrix::Translate(-20, 4) * Matrix::Scale(1.0 / 512, 1.0 / 512)));
}

// Closed shapes of quadratic and cubic segments in every form (absolute,
// relative, smooth) with seeded control points, under transforms.
TEST_F(CurveParityTest, QuadraticAndCubicSegments) {
  Numbers n(5150);
  auto point = [&n]() { return std::pair<float, float>(n.Between(4, 60), n.Between(4, 60)); };
  const Matrix transforms[] = {
      Matrix(),
      Matrix::Translate(32, 32) * Matrix::Rotate(-27) * Matrix::Translate(-32, -32),
      Matrix::Translate(-8, 2) * Matrix::Shear(0.3, -0.1) * Matrix::Scale(1.2, 0.9),
  };
  int k = 0;
  for (const Matrix& m : transforms)
    for (int shape = 0; shape < 3; ++shape) {
      PathData p;
      auto [x0, y0] = point();
      p.Add(M, {x0, y0});
      auto [a, b] = point();
      auto [c, d] = point();
      p.Add(VG_QUAD_TO_ABS, {a, b, c, d});
      auto [e, f] = point();
      p.Add(VG_SQUAD_TO_ABS, {e, f});
      auto [g, h] = point();
      auto [i, j] = point();
      auto [u, v] = point();
      p.Add(VG_CUBIC_TO_ABS, {g, h, i, j, u, v});
      auto [w, x] = point();
      auto [y, z] = point();
      p.Add(VG_SCUBIC_TO_ABS, {w, x, y, z});
      // Relative forms from the current point (y, z).
      p.Add(VG_QUAD_TO_REL,
            {float(n.Between(-20, 20)), float(n.Between(-20, 20)), float(x0 - y), float(y0 - z)});
      p.Add(Z, {});
      Check(MakeScene("curves " + std::to_string(++k), 64, 64,
                      {DrawnPath::Fill(p, shape % 2 ? VG_EVEN_ODD : VG_NON_ZERO)}, m));
    }
}

// Pie slices of arcs: every arc command, rotated and unequal radii, arcs near
// a half turn either way, a nearly flat arc of large radius seen at a large
// scale, radii too small for the chord, vgu ellipses and round rectangles.
TEST_F(CurveParityTest, ArcsOfEveryKind) {
  auto slice = [](VGubyte command, float rh, float rv, float rotation, float x0, float y0, float x1,
                  float y1) {
    PathData p;
    p.Add(M, {x0, y0}).Add(command, {rh, rv, rotation, x1, y1}).Add(Z, {});
    return DrawnPath::Fill(p);
  };
  // A nearly flat arc of the radius from (x, y) to (x + chord, y) over a bar
  // one unit deep below it.
  auto slab = [](VGubyte command, float r, float x, float y, float chord) {
    PathData p;
    p.Add(M, {x, y})
        .Add(command, {r, r, 0, x + chord, y})
        .Add(L, {x + chord, y - 1})
        .Add(L, {x, y - 1})
        .Add(Z, {});
    return DrawnPath::Fill(p);
  };
  const double c179 = 20 * cos(179 * M_PI / 180), s179 = 20 * sin(179 * M_PI / 180);
  const PathScene cases[] = {
      MakeScene("four commands", 64, 64,
                {slice(VG_SCCWARC_TO_ABS, 12, 8, 30, 6, 6, 20, 14),
                 slice(VG_SCWARC_TO_ABS, 12, 8, 30, 40, 6, 54, 14),
                 slice(VG_LCCWARC_TO_ABS, 9, 6, -20, 10, 40, 20, 44),
                 slice(VG_LCWARC_TO_ABS, 9, 6, -20, 42, 40, 52, 44)},
                Matrix()),
      MakeScene("near a half turn", 64, 64,
                {slice(VG_SCCWARC_TO_ABS, 20, 20, 0, 20, 0, float(c179), float(s179)),
                 slice(VG_LCCWARC_TO_ABS, 20, 20, 0, 20, 0, float(c179), float(-s179))},
                Matrix::Translate(32, 32)),
      MakeScene("nearly flat at scale 6, on bars", 64, 32,
                {slab(VG_SCWARC_TO_ABS, 1000, 0, 0, 8), slab(VG_SCCWARC_TO_ABS, 100, 0, 3, 1)},
                Matrix::Translate(8, 4) * Matrix::Scale(6, 6)),
      MakeScene("radii too small", 64, 64,
                {slice(VG_SCCWARC_TO_ABS, 1, 1, 0, 4, 32, 60, 32),
                 slice(VG_LCWARC_TO_ABS, 0.5f, 2, 45, 20, 40, 44, 56)},
                Matrix()),
      MakeScene("vgu shapes sheared", 96, 96,
                {Ellipse(30, 30, 40, 24), RoundRect(50, 50, 40, 30, 16, 10),
                 RoundRect(10, 60, 30, 30, 40, 6)},
                Matrix::Translate(-10, 0) * Matrix::Shear(0.25, 0.1)),
  };
  for (const PathScene& s : cases)
    Check(s);
}

// A strip cached at one scale and reused at another gives the pixels of a
// fresh one: a circle filled at 0.1 and then at 25, or first under a
// singular matrix, draws at 25 what a first draw at 25 draws.
TEST_F(CurveParityTest, CachedStripsAtOtherScalesDrawAsFreshOnes) {
  const Matrix big = Matrix::Translate(32, 32) * Matrix::Scale(25, 25);
  // The circle drawn at 25, first at `earlier` when given (then cleared).
  auto circle = [&big](const Matrix* earlier) {
    return [&big, earlier]() {
      SetColorPaint(1, 1, 1);
      VGPath p = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0,
                              VG_PATH_CAPABILITY_ALL);
      vguEllipse(p, 0, 0, 2, 2);
      if (earlier) {
        LoadMatrix(*earlier);
        vgDrawPath(p, VG_FILL_PATH);
        const VGfloat black[4] = {0, 0, 0, 1};
        vgSetfv(VG_CLEAR_COLOR, 4, black);
        vgClear(0, 0, 64, 64);
      }
      LoadMatrix(big);
      vgDrawPath(p, VG_FILL_PATH);
      vgDestroyPath(p);
    };
  };
  const Picture want = Draw(Route::kGL, 64, 64, circle(nullptr));
  const Matrix earlier[] = {Matrix::Translate(32, 32) * Matrix::Scale(0.1, 0.1),
                            Matrix::Scale(0, 0)};
  for (const Matrix& first : earlier)
    ExpectMatches(Draw(Route::kGL, 64, 64, circle(&first)), want, Allowance(64, 64),
                  "the strip drawn again at a larger scale");
}

}  // namespace
}  // namespace parity
