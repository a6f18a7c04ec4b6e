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

}  // namespace
}  // namespace e2e
