// The GL renderer's textures and read-back: sizes and caching seen in
// rastercore's call log, pixels read back from the pbuffer against the
// software route and hand-computed values.
#include <GLES/gl.h>

#include "glrendertest.h"

using namespace gltest;

namespace {

class GLTexture : public GLRenderTest {
 protected:
  void SetLinear(double x0, double y0, double x1, double y1) {
    paint->type = VG_PAINT_TYPE_LINEAR_GRADIENT;
    paint->linearStart = lvVector2(N(x0), N(y0));
    paint->linearEnd = lvVector2(N(x1), N(y1));
  }
  void SetRadial(double cx, double cy, double r) {
    paint->type = VG_PAINT_TYPE_RADIAL_GRADIENT;
    paint->radialCenter = paint->radialFocus = lvVector2(N(cx), N(cy));
    paint->radialRadius = N(r);
  }
  // Width and height of the n-th glTexImage2D of the log.
  std::pair<int, int> TextureSize(int n = 0) {
    for (int i = 0; i < rcCallLogCount(); ++i)
      if (std::string(rcCallLogName(i)) == "glTexImage2D" && n-- == 0)
        return {int(rcCallLogArg(i, 3)), int(rcCallLogArg(i, 4))};
    return {-1, -1};
  }
};

// Ramp texels: the next power of two of the strip's box diagonal, capped at
// 1024; the reflect spread doubles it (again capped).
TEST_F(GLTexture, RampTextureSizeFollowsTheDiagonal) {
  MakeTarget(16, 16);
  const struct {
    double w, h;
    VGColorRampSpreadMode spread;
    int texels;
  } cases[] = {{180, 240, VG_COLOR_RAMP_SPREAD_PAD, 512},
               {1200, 1600, VG_COLOR_RAMP_SPREAD_PAD, 1024},
               {180, 240, VG_COLOR_RAMP_SPREAD_REFLECT, 1024},
               {30, 40, VG_COLOR_RAMP_SPREAD_REFLECT, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " spread " << c.spread);
    SetLinear(0, 0, c.w, 0);
    paint->spreadMode = c.spread;
    paint->ReleaseTexture();
    rcCallLogEnable(1);
    rcCallLogClear();
    DrawGL(RectStrip(0, 0, c.w, c.h));
    rcCallLogEnable(0);
    EXPECT_EQ(TextureSize(), std::make_pair(c.texels, 1));
  }
}

// A radial gradient's texture covers what the surface shows of the shape, a
// texel per pixel up to 256 a side; beyond that each texel covers a square of
// pixels (a power of two wide).
TEST_F(GLTexture, RadialTextureFollowsTheVisibleFootprint) {
  const struct {
    int surfaceWidth, surfaceHeight;
    double w, h;  // the rectangle from (0, 0)
    int columns, rows;
  } cases[] = {
      {16, 16, 360, 480, 16, 16},      // clipped to the surface
      {64, 64, 40, 20, 64, 32},        // the rectangle's own footprint
      {400, 300, 400, 300, 256, 256},  // 2 x 2 pixels a texel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.surfaceWidth << "x" << c.surfaceHeight);
    MakeTarget(c.surfaceWidth, c.surfaceHeight);
    SetRadial(c.w / 2, c.h / 2, c.w / 2);
    rcCallLogEnable(1);
    rcCallLogClear();
    DrawGL(RectStrip(0, 0, c.w, c.h));
    rcCallLogEnable(0);
    EXPECT_EQ(TextureSize(), std::make_pair(c.columns, c.rows));
  }
}

// The cache: the same gradient drawn twice builds its texture once; a new
// tile fill colour rebuilds it; a colour transform that GL applies (scales in
// [0, 1], no bias) can change its scales without a rebuild.
TEST_F(GLTexture, PaintTextureIsCachedUnderItsKey) {
  MakeTarget(32, 32);
  SetLinear(0, 0, 32, 0);
  rcCallLogEnable(1);
  rcCallLogClear();
  DrawGL(RectStrip(0, 0, 32, 32));
  DrawGL(RectStrip(0, 0, 32, 32));
  EXPECT_EQ(LogCount("glTexImage2D"), 1);
  vg->tileFillColor = lvColor(N(1), N(0), N(0), N(1), LV_COLOR_NONLINEAR);
  DrawGL(RectStrip(0, 0, 32, 32));
  EXPECT_EQ(LogCount("glTexImage2D"), 2);
  vg->colorTransformEnabled = 1;
  for (int i = 0; i < 4; ++i) {
    vg->colorTransformValues[i] = N(0.5);
    vg->colorTransformValues[i + 4] = lvNumber::Zero;
  }
  DrawGL(RectStrip(0, 0, 32, 32));
  EXPECT_EQ(LogCount("glTexImage2D"), 3);
  vg->colorTransformValues[0] = N(0.25);
  DrawGL(RectStrip(0, 0, 32, 32));
  EXPECT_EQ(LogCount("glTexImage2D"), 3);
}

// A linear gradient whose end points are equal draws, without a texture, the
// ramp's colour at 1 (white for the default ramp). One whose surface-to-paint
// matrix takes every pixel to one paint point (here the start point) has one
// parameter there, 0: it draws the ramp's colour at 0 (black), as the software
// route does, also without a texture.
TEST_F(GLTexture, FlatLinearGradientDrawsTheEndColor) {
  MakeTarget(8, 8);
  vg->renderingQuality = VG_RENDERING_QUALITY_NONANTIALIASED;  // both routes at pixel centres
  SetLinear(3, 3, 3, 3);
  const lvMatrix3 collapse(N(0.00001), N(0), N(0), N(0), N(0.00001), N(0), N(0), N(0), N(1));
  for (bool collapsed : {false, true}) {
    SCOPED_TRACE(collapsed);
    if (collapsed) {
      SetLinear(0, 0, 1, 0);
      paintMatrix = collapse;  // too small to invert: every pixel goes to (0, 0)
      paintMatrix.Invert();
    }
    ClearSurface(0, 0, 0);
    rcCallLogEnable(1);
    rcCallLogClear();
    DrawGL(RectStrip(0, 0, 8, 8));
    rcCallLogEnable(0);
    EXPECT_EQ(LogCount("glTexImage2D"), 0);
    const std::vector<uint16_t> gl = ReadSurface();
    for (uint16_t p : gl)
      ASSERT_EQ(p, collapsed ? 0 : 0xFFFF);
    EXPECT_EQ(gl, DrawSoftware({lvVector2(N(0), N(0)), lvVector2(N(8), N(0)), lvVector2(N(8), N(8)),
                                lvVector2(N(0), N(8))},
                               0x1234));
  }
}

// A linear gradient from black at x = 0 to white at x = 64 lands within one
// 5-bit step of (x + 0.5) / 64 on every pixel, and within two of the software
// route (whose box-filtered ramp darkens the last pixel by up to two steps).
TEST_F(GLTexture, LinearGradientMatchesTheSoftwareRoute) {
  MakeTarget(64, 4);
  SetLinear(0, 0, 64, 0);
  vg->blendMode = VG_BLEND_SRC;
  ClearSurface(0, 0, 0);
  DrawGL(RectStrip(0, 0, 64, 4));
  const std::vector<uint16_t> gl = ReadSurface();
  const std::vector<uint16_t> sw = DrawSoftware({lvVector2(N(0), N(0)), lvVector2(N(64), N(0)),
                                                 lvVector2(N(64), N(4)), lvVector2(N(0), N(4))},
                                                0);
  for (int x = 0; x < 64; ++x) {
    const int red = At(gl, x, 2) >> 11;
    EXPECT_NEAR(red, At(sw, x, 2) >> 11, 2) << x;
    EXPECT_NEAR(red, (x + 0.5) / 64 * 31, 1.01) << x;
  }
}

// A pattern drawn at a whole-pixel scale (1 or 2 surface pixels per pattern
// pixel, unfiltered or bilinear) over a shape of 200 x 240 pixels comes out
// exactly as the software route draws it (both sampling pixel centres): each
// texel is the paint at one pixel centre.
TEST_F(GLTexture, PatternAtWholePixelScalesMatchesTheSoftwareRoute) {
  MakeTarget(256, 256);
  lvImage* pattern = lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 4, 4, 7);
  ASSERT_NE(pattern, nullptr);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Channels of 0 or 255 only: exact in 5-6-5 and in 8-bit texels.
      const int k = (x * 5 + y * 3) % 8;
      uint8_t* p = const_cast<uint8_t*>(pattern->PixelAddress(x, y));
      p[0] = 0xFF;
      p[1] = k & 4 ? 0xFF : 0;  // blue
      p[2] = k & 2 ? 0xFF : 0;  // green
      p[3] = k & 1 ? 0xFF : 0;  // red
    }
  paint->type = VG_PAINT_TYPE_PATTERN;
  paint->tilingMode = VG_TILE_REPEAT;
  paint->SetPattern(pattern);
  vg->blendMode = VG_BLEND_SRC;
  // Both routes sample pixel centres.
  vg->renderingQuality = VG_RENDERING_QUALITY_NONANTIALIASED;
  const struct {
    double scale;
    VGImageQuality quality;
  } cases[] = {{1, VG_IMAGE_QUALITY_NONANTIALIASED},
               {2, VG_IMAGE_QUALITY_NONANTIALIASED},
               {2, VG_IMAGE_QUALITY_FASTER}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " quality " << c.quality);
    vg->imageQuality = c.quality;
    paintMatrix =
        lvMatrix3(N(1 / c.scale), N(0), N(0), N(0), N(1 / c.scale), N(0), N(0), N(0), N(1));
    ClearSurface(0, 0, 0);
    DrawGL(RectStrip(3, 5, 203, 245));
    const std::vector<uint16_t> gl = ReadSurface();
    const std::vector<uint16_t> sw =
        DrawSoftware({lvVector2(N(3), N(5)), lvVector2(N(203), N(5)), lvVector2(N(203), N(245)),
                      lvVector2(N(3), N(245))},
                     0);
    int wrong = 0;
    for (size_t i = 0; i < gl.size(); ++i)
      wrong += gl[i] != sw[i];
    EXPECT_EQ(wrong, 0);
  }
}

// The reflect spread: the ramp runs forwards from x = 0 to 32 and back to
// x = 64, so pixels mirrored about x = 32 match and the middle is white; the
// repeat spread starts again at 32.
TEST_F(GLTexture, ReflectAndRepeatSpreads) {
  MakeTarget(64, 4);
  SetLinear(0, 0, 32, 0);
  vg->blendMode = VG_BLEND_SRC;
  for (VGColorRampSpreadMode spread : {VG_COLOR_RAMP_SPREAD_REFLECT, VG_COLOR_RAMP_SPREAD_REPEAT}) {
    SCOPED_TRACE(spread);
    paint->spreadMode = spread;
    paint->ReleaseTexture();
    ClearSurface(0, 0, 0);
    DrawGL(RectStrip(0, 0, 64, 4));
    const std::vector<uint16_t> px = ReadSurface();
    for (int x = 0; x < 32; ++x) {
      const double forwards = (x + 0.5) / 32 * 31;
      EXPECT_NEAR(At(px, x, 1) >> 11, forwards, 1.01) << x;
      const double second = spread == VG_COLOR_RAMP_SPREAD_REFLECT ? 31 - forwards : forwards;
      EXPECT_NEAR(At(px, 32 + x, 1) >> 11, second, 1.01) << 32 + x;
    }
  }
}

// An image in VG_sRGB_565 whose sides are powers of two is handed to GL from
// its own memory; one of 60 x 30 is copied row by row into a 64 x 32 texture.
// Either way the drawn pixels are the image's.
TEST_F(GLTexture, Rgb565ImageGoesToGLWithoutConversion) {
  MakeTarget(64, 32);
  vg->blendMode = VG_BLEND_SRC;
  for (const auto& size : {std::make_pair(64, 32), std::make_pair(60, 30)}) {
    SCOPED_TRACE(size.first);
    lvImage* image =
        lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGB_565), size.first, size.second, 7);
    ASSERT_NE(image, nullptr);
    image->AddRef();
    std::vector<uint16_t> expected(64 * 32, Pack565(0, 0, 31));
    for (int y = 0; y < size.second; ++y)
      for (int x = 0; x < size.first; ++x) {
        const uint16_t v = uint16_t((x * 977 + y * 131) * 2654435761u >> 16);
        *reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(image->PixelAddress(x, y))) = v;
        expected[size_t(y) * 64 + x] = v;
      }
    drawnImage = image;
    ClearSurface(0, 0, 255);
    rcCallLogEnable(1);
    rcCallLogClear();
    DrawGL(RectStrip(0, 0, size.first, size.second));
    rcCallLogEnable(0);
    EXPECT_EQ(TextureSize(), std::make_pair(64, 32));
    const int upload = LogIndex("glTexImage2D");
    ASSERT_GE(upload, 0);
    const bool own = rcCallLogArg(upload, 8) == intptr_t(image->PixelAddress(0, 0));
    EXPECT_EQ(own, size.first == 64);
    EXPECT_EQ(ReadSurface(), expected);
    drawnImage = nullptr;
    if (image->Release() == 0)
      delete image;
  }
}

// A VG_sRGBA_8888 image with the surface's flags is copied directly: a fully
// transparent pixel uploads as the texel 0 and is drawn black under SRC.
TEST_F(GLTexture, TransparentPixelOfADirectCopyIsZero) {
  MakeTarget(4, 4);
  vg->blendMode = VG_BLEND_SRC;
  lvImage* image = lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 4, 4, 7);
  ASSERT_NE(image, nullptr);
  image->AddRef();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Red in the top byte, alpha in the lowest: red opaque, and on the
      // diagonal red with alpha 0.
      const uint32_t word = x == y ? 0xFF000000u : 0xFF0000FFu;
      uint8_t* p = const_cast<uint8_t*>(image->PixelAddress(x, y));
      for (int k = 0; k < 4; ++k)
        p[k] = uint8_t(word >> (8 * k));
    }
  drawnImage = image;
  ClearSurface(0, 0, 255);
  DrawGL(RectStrip(0, 0, 4, 4));
  const std::vector<uint16_t> px = ReadSurface();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(At(px, x, y), x == y ? 0 : Pack565(31, 0, 0)) << x << "," << y;
  drawnImage = nullptr;
  if (image->Release() == 0)
    delete image;
}

// The image modes, worked by hand for an opaque 8888 image whose pixels are
// all one grey level g (0x80 or 0xFF) under an opaque red paint:
//   multiply, SRC: red x image = (g, 0, 0) replaces the pixel;
//   stencil, SRC_OVER over blue (composed on the CPU): red g, blue 1 - g;
//   stencil, DST_IN over white (GL multiplies by the texture): grey g.
TEST_F(GLTexture, ImageModesAgainstHandValues) {
  MakeTarget(8, 8);
  SetColor(1, 0, 0, 1);
  lvImage* image = lvImage::Create(lvPixelFormat::FromImageFormat(VG_sRGBA_8888), 8, 8, 7);
  ASSERT_NE(image, nullptr);
  image->AddRef();
  drawnImage = image;
  const struct {
    VGImageMode mode;
    VGBlendMode blend;
    int clear[3];
    int grey;
    int r, g, b;  // 5-6-5 result
  } cases[] = {
      {VG_DRAW_IMAGE_MULTIPLY, VG_BLEND_SRC, {0, 0, 255}, 0xFF, 31, 0, 0},
      {VG_DRAW_IMAGE_MULTIPLY, VG_BLEND_SRC, {0, 0, 255}, 0x80, 16, 0, 0},
      {VG_DRAW_IMAGE_STENCIL, VG_BLEND_SRC_OVER, {0, 0, 255}, 0xFF, 31, 0, 0},
      {VG_DRAW_IMAGE_STENCIL, VG_BLEND_SRC_OVER, {0, 0, 255}, 0x80, 16, 0, 15},
      {VG_DRAW_IMAGE_STENCIL, VG_BLEND_DST_IN, {255, 255, 255}, 0x80, 16, 32, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.blend << " grey " << c.grey);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t* p = const_cast<uint8_t*>(image->PixelAddress(x, y));
        p[0] = 0xFF;  // alpha in the lowest byte
        p[1] = p[2] = p[3] = uint8_t(c.grey);
      }
    image->ReleaseTexture();
    drawnImageMode = c.mode;
    vg->blendMode = c.blend;
    ClearSurface(c.clear[0], c.clear[1], c.clear[2]);
    DrawGL(RectStrip(0, 0, 8, 8));
    const uint16_t got = ReadSurface()[27];
    EXPECT_NEAR(got >> 11, c.r, 1);
    EXPECT_NEAR((got >> 5) & 63, c.g, 1);
    EXPECT_NEAR(got & 31, c.b, 1);
  }
  drawnImage = nullptr;
  if (image->Release() == 0)
    delete image;
}

// DST_IN with a half-transparent radial gradient on an opaque surface that
// is not premultiplied: the texel alpha is forced to 0xFF, so the destination
// stays as it was inside the shape.
TEST_F(GLTexture, DstInOnAnOpaqueSurfaceKeepsTheDestination) {
  MakeTarget(16, 16);
  SetRadial(8, 8, 8);
  paint->ramp.Clear();
  paint->ramp.Append(lvGradientStop(N(0), lvColor(N(1), N(0), N(0), N(0.5), LV_COLOR_NONLINEAR)));
  paint->ramp.Append(lvGradientStop(N(1), lvColor(N(0), N(1), N(0), N(0.5), LV_COLOR_NONLINEAR)));
  vg->blendMode = VG_BLEND_DST_IN;
  ClearSurface(132, 130, 132);
  const std::vector<uint16_t> before = ReadSurface();
  DrawGL(RectStrip(0, 0, 16, 16));
  EXPECT_EQ(ReadSurface(), before);
}

// DARKEN of white over mid-grey leaves the grey; LIGHTEN of black over it
// leaves it as well (both blended on the CPU against the read-back copy).
TEST_F(GLTexture, DarkenAndLightenAgainstTheReadBackCopy) {
  MakeTarget(16, 16);
  const struct {
    VGBlendMode mode;
    double value;
  } cases[] = {{VG_BLEND_DARKEN, 1}, {VG_BLEND_LIGHTEN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetColor(c.value, c.value, c.value, 1);
    vg->blendMode = c.mode;
    ClearSurface(132, 130, 132);
    const std::vector<uint16_t> before = ReadSurface();
    rcCallLogEnable(1);
    rcCallLogClear();
    DrawGL(RectStrip(0, 0, 16, 16));
    rcCallLogEnable(0);
    EXPECT_EQ(LogCount("glReadPixels"), 1);
    EXPECT_EQ(LogCount("glBlendFunc"), 0);
    EXPECT_EQ(ReadSurface(), before);
  }
  // DARKEN of black over the grey gives black.
  SetColor(0, 0, 0, 1);
  vg->blendMode = VG_BLEND_DARKEN;
  DrawGL(RectStrip(0, 0, 16, 16));
  for (uint16_t p : ReadSurface())
    ASSERT_EQ(p, 0);
}

// The composed texture of a shape far larger than the surface covers only the
// surface, a texel per pixel; the pixels are still blended right.
TEST_F(GLTexture, ComposedTextureOfAHugeShapeCoversTheSurface) {
  MakeTarget(16, 16);
  SetColor(0, 0, 0, 1);
  vg->blendMode = VG_BLEND_DARKEN;
  ClearSurface(132, 130, 132);
  rcCallLogEnable(1);
  rcCallLogClear();
  DrawGL(RectStrip(-20000, -20000, 20000, 20000));
  rcCallLogEnable(0);
  EXPECT_EQ(TextureSize(), std::make_pair(16, 16));
  for (uint16_t p : ReadSurface())
    ASSERT_EQ(p, 0);
}

// With masking on, a pixel whose mask value is 0 keeps its colour from before
// the draw and one whose value is 1 takes what was drawn.
TEST_F(GLTexture, MaskingCompositeMixesByTheMask) {
  MakeTarget(16, 8, 8);
  lvSampleBuffer* mask = vg->drawDrawable->GetMaskBuffer();
  ASSERT_NE(mask, nullptr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      mask->GetImage()->WriteMaskValue(x, y, lvNumber::Zero);
  vg->masking = 1;
  SetColor(1, 0, 0, 1);
  ClearSurface(0, 0, 255);
  DrawGL(RectStrip(0, 0, 16, 8));
  const std::vector<uint16_t> px = ReadSurface();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(At(px, x, y), x < 8 ? Pack565(0, 0, 31) : Pack565(31, 0, 0)) << x << "," << y;
}

// The rasterizer's own build: edges added on the GL route become the strip
// that FillGL draws; stroke points are taken as they are; with nothing
// collected the caller's variables stay as they were.
TEST_F(GLTexture, RasterizerBuildsAndDrawsItsStrip) {
  MakeTarget(32, 32);
  SetColor(0, 1, 0, 1);
  vg->renderingQuality = VG_RENDERING_QUALITY_NONANTIALIASED;
  LoadPipe(vg->drawDrawable);
  lvRasterizer r;
  r.SetupSamples(vg->renderingQuality, 1);
  int32_t* data = reinterpret_cast<int32_t*>(0x10);
  int count = -1;
  r.BuildGeometry(&data, &count, false, VG_NON_ZERO);
  r.BuildGeometry(&data, &count, true, VG_NON_ZERO);
  EXPECT_EQ(data, reinterpret_cast<int32_t*>(0x10));
  EXPECT_EQ(count, -1);

  const std::vector<lvVector2> square = {lvVector2(N(4), N(4)), lvVector2(N(20), N(4)),
                                         lvVector2(N(20), N(20)), lvVector2(N(4), N(20))};
  for (size_t i = 0; i < square.size(); ++i)
    r.AddEdge(square[i], square[(i + 1) % 4]);
  r.BuildGeometry(&data, &count, false, VG_NON_ZERO);
  ASSERT_GT(count, 0);
  r.Setup(0, 0, 32, 32, VG_NON_ZERO, &vg->pathPixelPipe, nullptr);
  ClearSurface(0, 0, 0);
  r.Fill();
  const std::vector<uint16_t> gl = ReadSurface();
  lvDeleteArray(data);
  EXPECT_EQ(gl, DrawSoftware(square, 0));

  r.Clear();
  r.AddPoint(lvVector2(N(1), N(2)));
  r.AddPoint(lvVector2(N(3.5), N(-4)));
  r.BuildGeometry(&data, &count, true, VG_EVEN_ODD);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(data[0], 1 << 16);
  EXPECT_EQ(data[3], -4 * 65536);
  EXPECT_EQ(r.strokePoints.Size(), 0);
  lvDeleteArray(data);
}

}  // namespace
