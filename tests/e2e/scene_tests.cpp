// Whole scenes on a window surface: fill rules, strokes with joins, caps and dashes,
// colour, gradient and pattern paints, images, masks, scissoring and blending. The
// expected pixels come from the geometry (exact pixel sets of shapes whose edges lie on
// pixel boundaries) or from the blend and ramp formulas evaluated in double here.
#include <math.h>

#include "scene.h"

namespace e2e {
namespace {

bool InRect(int x, int y, int x0, int y0, int x1, int y1) {
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// Two squares wound the same way: the inner one is a hole only under the even-odd rule.
TEST_F(SceneTest, FillRulesDecideTheHoleOfNestedSquares) {
  struct Case {
    VGFillRule rule;
    bool hole;
  } const cases[] = {{VG_EVEN_ODD, true}, {VG_NON_ZERO, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Open(16, 16, kWhite);
    VGPath path = RectPath(2, 2, 12, 12);
    ASSERT_EQ(vguRect(path, 5, 5, 6, 6), VGU_NO_ERROR);
    SetColorPaint(kRed);
    vgSeti(VG_FILL_RULE, c.rule);
    vgDrawPath(path, VG_FILL_PATH);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    ExpectPixelSet(
        [&](int x, int y) {
          return InRect(x, y, 2, 2, 14, 14) && !(c.hole && InRect(x, y, 5, 5, 11, 11));
        },
        kRed, kWhite);
  }
}

// Strokes whose outlines lie on pixel boundaries: every pixel is wholly in or out.
TEST_F(SceneTest, StrokeCapsJoinsAndDashesCoverTheirExactPixels) {
  struct Case {
    const char* name;
    VGCapStyle cap;
    VGJoinStyle join;
    bool dashed;
    bool corner;  // the path turns a right angle at (10, 4)
    bool (*covered)(int x, int y);
  } const cases[] = {
      {"butt", VG_CAP_BUTT, VG_JOIN_MITER, false, false,
       [](int x, int y) { return InRect(x, y, 2, 6, 14, 10); }},
      {"square", VG_CAP_SQUARE, VG_JOIN_MITER, false, false,
       [](int x, int y) { return InRect(x, y, 0, 6, 16, 10); }},
      {"dashes", VG_CAP_BUTT, VG_JOIN_MITER, true, false,
       [](int x, int y) { return InRect(x, y, 2, 6, 6, 10) || InRect(x, y, 10, 6, 14, 10); }},
      // Miter: the outer corner square (10..12, 2..4) is filled.
      {"miter", VG_CAP_BUTT, VG_JOIN_MITER, false, true,
       [](int x, int y) { return InRect(x, y, 2, 2, 12, 6) || InRect(x, y, 8, 2, 12, 14); }},
      // Bevel: the corner square is cut by the line x - y = 8; its far pixel (11, 2) stays
      // clear and the pixels on the inner side stay covered.
      {"bevel", VG_CAP_BUTT, VG_JOIN_BEVEL, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(16, 16, kWhite);
    VGPath path = NewPath();
    const VGubyte line[] = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS};
    const VGfloat lineCoords[] = {2, 8, 14, 8};
    const VGubyte turn[] = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS, VG_LINE_TO_ABS};
    const VGfloat turnCoords[] = {2, 4, 10, 4, 10, 14};
    if (c.corner)
      vgAppendPathData(path, 3, turn, turnCoords);
    else
      vgAppendPathData(path, 2, line, lineCoords);
    SetColorPaint(kBlue);
    vgSetf(VG_STROKE_LINE_WIDTH, 4);
    vgSeti(VG_STROKE_CAP_STYLE, c.cap);
    vgSeti(VG_STROKE_JOIN_STYLE, c.join);
    const VGfloat dash[] = {4, 4};
    vgSetfv(VG_STROKE_DASH_PATTERN, c.dashed ? 2 : 0, dash);
    vgDrawPath(path, VG_STROKE_PATH);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    if (c.covered) {
      ExpectPixelSet(c.covered, kBlue, kWhite);
    } else {
      const std::vector<uint16_t> pixels = ReadSurface();
      EXPECT_EQ(At(pixels, 11, 2), To565(kWhite));
      EXPECT_EQ(At(pixels, 10, 3), To565(kBlue));
      EXPECT_EQ(At(pixels, 9, 2), To565(kBlue));
      EXPECT_EQ(At(pixels, 11, 6), To565(kBlue));
    }
  }
}

// A translucent source over an opaque destination under each blend mode; both colours
// non-premultiplied, the result from the premultiplied formulas with destination alpha 1.
TEST_F(SceneTest, BlendModesCombineSourceAndDestinationByTheirFormulas) {
  const Rgb src = {0.8, 0.4, 0.2};
  const double as = 0.5;
  const Rgb dst = {0.2, 0.4, 0.6};
  struct Case {
    VGBlendMode mode;
    double (*f)(double cs, double as, double cd);  // cs premultiplied, ad = 1
  } const cases[] = {
      {VG_BLEND_SRC_OVER, [](double cs, double a, double cd) { return cs + cd * (1 - a); }},
      {VG_BLEND_DST_OVER, [](double, double, double cd) { return cd; }},
      {VG_BLEND_MULTIPLY, [](double cs, double a, double cd) { return cd * (1 - a) + cs * cd; }},
      {VG_BLEND_SCREEN, [](double cs, double, double cd) { return cs + cd - cs * cd; }},
      {VG_BLEND_DARKEN, [](double cs, double a, double cd) { return fmin(cs + cd * (1 - a), cd); }},
      {VG_BLEND_LIGHTEN,
       [](double cs, double a, double cd) { return fmax(cs + cd * (1 - a), cd); }},
      {VG_BLEND_ADDITIVE, [](double cs, double, double cd) { return fmin(cs + cd, 1.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Open(8, 8, dst);
    SetColorPaint(src, as);
    vgSeti(VG_BLEND_MODE, c.mode);
    vgDrawPath(RectPath(0, 0, 8, 8), VG_FILL_PATH);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    const Rgb want = {c.f(src.r * as, as, dst.r), c.f(src.g * as, as, dst.g),
                      c.f(src.b * as, as, dst.b)};
    const std::vector<uint16_t> pixels = ReadSurface();
    for (int i : {0, 27, 63})
      EXPECT_TRUE(Near565(pixels[i], want, 1))
          << "pixel " << i << " is " << pixels[i] << " want " << To565(want);
  }
}

// A horizontal black-to-white ramp from x = 4 to x = 28: at a pixel centre the ramp
// parameter is u = (x + 0.5 - 4) / 24, folded into [0, 1] by the spread mode.
TEST_F(SceneTest, LinearGradientTakesTheRampValueAtPixelCentres) {
  struct Case {
    VGColorRampSpreadMode spread;
    double (*fold)(double u);
  } const cases[] = {
      {VG_COLOR_RAMP_SPREAD_PAD, [](double u) { return fmin(fmax(u, 0.0), 1.0); }},
      {VG_COLOR_RAMP_SPREAD_REPEAT, [](double u) { return u - floor(u); }},
      {VG_COLOR_RAMP_SPREAD_REFLECT, [](double u) { return 1 - fabs(1 - (u - 2 * floor(u / 2))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spread);
    Open(32, 4, kRed);
    VGPaint paint = NewPaint();
    vgSetParameteri(paint, VG_PAINT_TYPE, VG_PAINT_TYPE_LINEAR_GRADIENT);
    vgSetParameteri(paint, VG_PAINT_COLOR_RAMP_SPREAD_MODE, c.spread);
    const VGfloat points[] = {4, 0, 28, 0};
    vgSetParameterfv(paint, VG_PAINT_LINEAR_GRADIENT, 4, points);
    const VGfloat stops[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
    vgSetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, 10, stops);
    vgSetPaint(paint, VG_FILL_PATH);
    vgDrawPath(RectPath(0, 0, 32, 4), VG_FILL_PATH);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    const std::vector<uint16_t> pixels = ReadSurface();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 32; ++x) {
        const double t = c.fold((x + 0.5 - 4) / 24.0);
        EXPECT_TRUE(Near565(At(pixels, x, y), {t, t, t}, 1))
            << x << "," << y << " is " << At(pixels, x, y) << " want " << To565({t, t, t});
      }
  }
}

// A 2x2 pattern repeated over the surface: pixel centres fall on texel centres.
TEST_F(SceneTest, RepeatedPatternTilesTheImageTexelForTexel) {
  Open(8, 6, kBlack);
  const uint16_t texels[] = {egltest::Rgb565(31, 0, 0), egltest::Rgb565(0, 63, 0),
                             egltest::Rgb565(0, 0, 31), egltest::Rgb565(31, 63, 31)};
  VGImage image = vgCreateImage(VG_sRGB_565, 2, 2, VG_IMAGE_QUALITY_NONANTIALIASED);
  ASSERT_NE(image, VG_INVALID_HANDLE);
  vgImageSubData(image, texels, 4, VG_sRGB_565, 0, 0, 2, 2);
  VGPaint paint = NewPaint();
  vgSetParameteri(paint, VG_PAINT_TYPE, VG_PAINT_TYPE_PATTERN);
  vgSetParameteri(paint, VG_PAINT_PATTERN_TILING_MODE, VG_TILE_REPEAT);
  vgPaintPattern(paint, image);
  vgSetPaint(paint, VG_FILL_PATH);
  // The paint keeps the pattern after its handle goes.
  vgDestroyImage(image);
  vgDrawPath(RectPath(0, 0, 8, 6), VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  const std::vector<uint16_t> pixels = ReadSurface();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(At(pixels, x, y), texels[(y % 2) * 2 + x % 2]) << x << "," << y;
}

// vgSetPixels copies an image unchanged; vgDrawImage at an integer translation puts each
// texel on one pixel; scissoring and the mask then limit a fill over both.
TEST_F(SceneTest, ImagesMaskAndScissorCombineInOneScene) {
  Open(16, 16, kWhite);
  std::vector<uint16_t> texels(16);
  for (int i = 0; i < 16; ++i)
    texels[i] = egltest::Rgb565(i * 2, 63 - i * 4, 31 - i);
  VGImage image = vgCreateImage(VG_sRGB_565, 4, 4, VG_IMAGE_QUALITY_NONANTIALIASED);
  ASSERT_NE(image, VG_INVALID_HANDLE);
  vgImageSubData(image, texels.data(), 8, VG_sRGB_565, 0, 0, 4, 4);
  vgSetPixels(1, 1, image, 0, 0, 4, 4);
  vgSeti(VG_MATRIX_MODE, VG_MATRIX_IMAGE_USER_TO_SURFACE);
  vgLoadIdentity();
  vgTranslate(9, 2);
  vgDrawImage(image);
  vgDestroyImage(image);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  std::vector<uint16_t> pixels = ReadSurface();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(At(pixels, 1 + x, 1 + y), texels[y * 4 + x]) << "set " << x << "," << y;
      EXPECT_EQ(At(pixels, 9 + x, 2 + y), texels[y * 4 + x]) << "drawn " << x << "," << y;
    }
  // Scissor to the top half, mask out the columns 0..7, then fill everything red.
  const VGint scissor[] = {0, 8, 16, 8};
  vgSetiv(VG_SCISSOR_RECTS, 4, scissor);
  vgSeti(VG_SCISSORING, VG_TRUE);
  vgMask(VG_INVALID_HANDLE, VG_FILL_MASK, 0, 0, 16, 16);
  vgMask(VG_INVALID_HANDLE, VG_CLEAR_MASK, 0, 0, 8, 16);
  vgSeti(VG_MASKING, VG_TRUE);
  SetColorPaint(kRed);
  vgDrawPath(RectPath(0, 0, 16, 16), VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  const std::vector<uint16_t> after = ReadSurface();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint16_t want = (y >= 8 && x >= 8) ? To565(kRed) : At(pixels, x, y);
      EXPECT_EQ(At(after, x, y), want) << x << "," << y;
    }
  // The presented frame is what was read back.
  ASSERT_TRUE(eglSwapBuffers(display_, surface_));
  for (int y = 0; y < 16; y += 5)
    for (int x = 0; x < 16; x += 3)
      EXPECT_EQ(PresentedPixel(Window(windows_.size() - 1), x, y), At(after, x, y));
}

// A mask rendered from a path (drawn in memory) limits a later fill to the path's pixels.
TEST_F(SceneTest, MaskRenderedFromAPathLimitsAFill) {
  Open(16, 16, kWhite);
  // The faster quality samples only inside each pixel: a rectangle on pixel
  // boundaries covers its pixels wholly and no others.
  vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_FASTER);
  vgMask(VG_INVALID_HANDLE, VG_CLEAR_MASK, 0, 0, 16, 16);
  vgRenderToMask(RectPath(4, 2, 8, 6), VG_FILL_PATH, VG_SET_MASK);
  vgSeti(VG_MASKING, VG_TRUE);
  SetColorPaint(kBlue);
  vgDrawPath(RectPath(0, 0, 16, 16), VG_FILL_PATH);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  ExpectPixelSet([](int x, int y) { return InRect(x, y, 4, 2, 12, 8); }, kBlue, kWhite);
}

}  // namespace
}  // namespace e2e
