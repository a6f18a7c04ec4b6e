// The GL route's geometry as an application sees it: paths filled on
// configuration-4 pbuffers through EGL and read back. At non-antialiased
// quality a pixel is lit when its centre is inside the shape, so the expected
// pixel sets come from the shapes' exact geometry, evaluated in double here.
#include <math.h>

#include <functional>

#include "scene.h"

namespace e2e {
namespace {

const Rgb kWhite = {1, 1, 1};
const Rgb kBlack = {0, 0, 0};

struct Box {
  double x0, y0, x1, y1;
  bool HoldsCentreOf(int x, int y) const {
    const double cx = x + 0.5, cy = y + 0.5;
    return cx > x0 && cx < x1 && cy > y0 && cy < y1;
  }
};

class GeometryTest : public SceneTest {
 protected:
  // A pbuffer of the size, current and cleared to black, with a white paint.
  void OpenBlack(int width, int height) {
    ASSERT_NO_FATAL_FAILURE(OpenPbuffer(width, height, kBlack));
    SetColorPaint(kWhite);
    vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_NONANTIALIASED);
  }

  // One path holding a rectangle (as vguRect builds it) per box.
  VGPath BoxesPath(const std::vector<Box>& boxes) {
    VGPath path = NewPath();
    for (const Box& b : boxes)
      EXPECT_EQ(vguRect(path, static_cast<VGfloat>(b.x0), static_cast<VGfloat>(b.y0),
                        static_cast<VGfloat>(b.x1 - b.x0), static_cast<VGfloat>(b.y1 - b.y0)),
                VGU_NO_ERROR);
    return path;
  }

  int LitPixels() const {
    int lit = 0;
    for (uint16_t p : ReadSurface())
      lit += p != 0;
    return lit;
  }
};

// Fills whose edges lie on pixel boundaries light exactly the pixels inside:
// whole-surface rectangles, a rectangle inset from every side, and one path
// holding shapes far apart (three 2x2 squares in the corners and the middle;
// two bars crossing the whole surface).
TEST_F(GeometryTest, FillsLightEveryPixelWhoseCentreTheyCover) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<Box> boxes;
    int lit;
  } const cases[] = {
      {"100x100 over the surface", 100, 100, {{0, 0, 100, 100}}, 10000},
      {"240x320 over the surface", 240, 320, {{0, 0, 240, 320}}, 76800},
      {"inset by 10", 240, 320, {{10, 10, 230, 310}}, 220 * 300},
      {"three 2x2 squares",
       240,
       320,
       {{0, 0, 2, 2}, {120, 160, 122, 162}, {238, 318, 240, 320}},
       12},
      {"crossing bars", 240, 320, {{0, 100, 240, 101}, {50, 0, 51, 320}}, 559},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenBlack(c.width, c.height);
    vgSeti(VG_FILL_RULE, VG_NON_ZERO);
    vgDrawPath(BoxesPath(c.boxes), VG_FILL_PATH);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_EQ(LitPixels(), c.lit);
    ExpectPixelSet(
        [&](int x, int y) {
          for (const Box& b : c.boxes)
            if (b.HoldsCentreOf(x, y))
              return true;
          return false;
        },
        kWhite, kBlack);
  }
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

class CurveGeometryTest : public GeometryTest {
 protected:
  void ExpectExact(const CurveCase& c) {
    SCOPED_TRACE(c.name);
    VGPath path = NewPath();
    const VGubyte segments[2] = {VG_MOVE_TO_ABS, c.segment};
    std::vector<float> coords = {c.start[0], c.start[1]};
    coords.insert(coords.end(), c.coords.begin(), c.coords.end());
    vgAppendPathData(path, 2, segments, coords.data());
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

// Curves and arcs as the path queries see them, flattened first on the
// software route (before anything is drawn) and then on the GL route (after
// a draw on the pbuffer): a quadratic whose coordinates pass 16384, arcs
// nearly flat (chords far shorter than the radii), radii too small for the
// chord, arcs near a half turn. Exact values from the circle's geometry.
TEST_F(CurveGeometryTest, CurvesAndArcsKeepTheirExactGeometry) {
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
  OpenBlack(16, 16);
  for (const char* route : {"software", "GL"}) {
    SCOPED_TRACE(route);
    for (const CurveCase& c : cases)
      ExpectExact(c);
    // Any draw on the pbuffer takes the GL route; the queries follow it.
    vgDrawPath(BoxesPath({{1, 1, 3, 3}}), VG_FILL_PATH);
  }
}

// vguEllipse is two half-turn arcs: its bounds, length and every point
// along it stay within the flattening tolerance of the exact circle.
TEST_F(CurveGeometryTest, EllipsesAreRound) {
  OpenBlack(16, 16);
  for (const char* route : {"software", "GL"}) {
    SCOPED_TRACE(route);
    VGPath path = NewPath();
    ASSERT_EQ(vguEllipse(path, 0, 0, 400, 400), VGU_NO_ERROR);
    VGfloat x, y, w, h;
    vgPathBounds(path, &x, &y, &w, &h);
    EXPECT_NEAR(w, 400, 0.2);
    EXPECT_NEAR(h, 400, 0.2);
    const VGfloat length = vgPathLength(path, 0, 4);
    EXPECT_NEAR(length, 400 * M_PI, 1.0);
    for (int k = 0; k < 64; ++k) {
      VGfloat px, py, tx, ty;
      vgPointAlongPath(path, 0, 4, length * k / 64, &px, &py, &tx, &ty);
      EXPECT_NEAR(hypot(px, py), 200, 0.1) << k;
    }
    vgDrawPath(BoxesPath({{1, 1, 3, 3}}), VG_FILL_PATH);
  }
}

}  // namespace
}  // namespace e2e
