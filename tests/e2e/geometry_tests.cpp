// The GL route's geometry as an application sees it: paths filled on
// configuration-4 pbuffers through EGL and read back. At non-antialiased
// quality a pixel is lit when its centre is inside the shape, so the expected
// pixel sets come from the shapes' exact geometry, evaluated in double here.
#include <math.h>

#include <functional>

#include "scene.h"

namespace e2e {
namespace {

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

// The path queries after a draw on the pbuffer flatten on the GL route: a
// quadratic whose coordinates pass 16384 keeps its bounds, and vguEllipse's
// two half-turn arcs keep their circle: bounds, length and every point along
// it within the flattening tolerance of the exact circle of radius 200.
TEST_F(GeometryTest, QueriesAfterAGLDrawSeeTheExactCurves) {
  OpenBlack(16, 16);
  vgDrawPath(BoxesPath({{1, 1, 3, 3}}), VG_FILL_PATH);
  VGPath quad = NewPath();
  const VGubyte segments[2] = {VG_MOVE_TO_ABS, VG_QUAD_TO_ABS};
  const VGfloat coords[6] = {20000, 0, 20100, 100, 20200, 0};
  vgAppendPathData(quad, 2, segments, coords);
  VGfloat x, y, w, h;
  vgPathBounds(quad, &x, &y, &w, &h);
  EXPECT_NEAR(x, 20000, 0.01);
  EXPECT_NEAR(x + w, 20200, 0.01);
  EXPECT_NEAR(y + h, 50, 0.5);  // the GL route's flatness, one unit
  VGPath ellipse = NewPath();
  ASSERT_EQ(vguEllipse(ellipse, 0, 0, 400, 400), VGU_NO_ERROR);
  vgPathBounds(ellipse, &x, &y, &w, &h);
  EXPECT_NEAR(w, 400, 0.2);
  EXPECT_NEAR(h, 400, 0.2);
  const VGfloat length = vgPathLength(ellipse, 0, 4);
  EXPECT_NEAR(length, 400 * M_PI, 1.0);
  for (int k = 0; k < 64; ++k) {
    VGfloat px, py, tx, ty;
    vgPointAlongPath(ellipse, 0, 4, length * k / 64, &px, &py, &tx, &ty);
    EXPECT_NEAR(hypot(px, py), 200, 0.1) << k;
  }
}

}  // namespace
}  // namespace e2e
