// Paint evaluation seen in the pixels written: gradients, pattern tiling, the
// three image modes and the colour transform.
#include "painttest.h"

namespace {

using namespace painttest;

class PaintPixelTest : public ContextTest {
 protected:
  // Whatever the test puts into tileColor must be there before this call. An image has to be set
  // after it, because the last step clears the image. The surface-to-paint matrix and the colour
  // transform are not touched here.
  void Load(lvDrawable* target, int mode) {
    pipe.SetTileFillColor(tileColor);
    pipe.SetPaint(&paint);
    pipe.SetImageQuality(VG_IMAGE_QUALITY_NONANTIALIASED);
    pipe.SetBlendMode(mode);
    pipe.SetDrawable(target);
    pipe.SetMasking(false);
    pipe.SetImage(nullptr, VG_DRAW_IMAGE_NORMAL);
  }
  void SetPaintColor(const Rgba& straight) {
    paint.color = ColorOf(straight, LV_COLOR_NONLINEAR);
    paint.drawColor = paint.color;
    paint.drawColor.Premultiply();
  }
  lvColor tileColor;
  lvPaint paint;
  lvPixelPipe pipe;
  CheckWatcher checks;
};

TEST_F(PaintPixelTest, LinearGradientOverTwoHundredFiftySixPixelsIsAGreyRamp) {
  Held<lvDrawable> target;
  MakeDrawable(target, VG_lRGBA_8888, 256, 1, 0, ColorOf({0, 0, 0, 1}, 0));
  paint.type = VG_PAINT_TYPE_LINEAR_GRADIENT;
  // The start point, the stops and the matrix stay at their defaults. The expected greys depend on
  // those being the origin, black to white, and no transformation.
  paint.linearEnd = lvVector2(lvNumber::TwoFiftySix, lvNumber::Zero);
  Load(target.get(), VG_BLEND_SRC);
  for (int x = 0; x < 256; ++x)
    pipe.ProcessPixel(x, 0, lvNumber::One, 1);
  for (int x = 0; x < 256; ++x) {
    // The ramp's sRGB grey (x + 0.5) / 256, in the linear target; the sRGB
    // curve is read at 8-bit steps, half a step being up to 0.005 in linear.
    const double grey = SrgbToLinear((x + 0.5) / 256);
    // The tolerance adds the two errors: 0.005 for the curve's steps and one level of the 8-bit
    // target.
    EXPECT_RGBA_NEAR(ReadPixel(target.get(), x, 0), (Rgba{grey, grey, grey, 1}), 0.005 + 1.0 / 255)
        << x;
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST_F(PaintPixelTest, CoincidentGradientEndsPaintTheLastStopColour) {
  Held<lvDrawable> target;
  MakeDrawable(target, VG_sRGBA_8888, 4, 1, 0, ColorOf({0, 0, 0, 1}, 1));
  paint.type = VG_PAINT_TYPE_LINEAR_GRADIENT;
  // Equal end points give parameter one, so each pixel takes the last default stop, white,
  // exactly.
  paint.linearStart = paint.linearEnd = lvVector2(N(2), N(0));
  Load(target.get(), VG_BLEND_SRC);
  for (int x = 0; x < 4; ++x) {
    pipe.ProcessPixel(x, 0, lvNumber::One, 1);
    EXPECT_RGBA_NEAR(ReadPixel(target.get(), x, 0), (Rgba{1, 1, 1, 1}), 0.0) << x;
  }
}

// Texel (i, j) of a 2 x 2 pattern.
const Rgba kTexels[2][2] = {{{1, 0, 0, 1}, {0, 0, 1, 1}}, {{0, 1, 0, 1}, {1, 1, 1, 1}}};

// Brings a texel index of any sign back to 0 or 1 for the three repeating or clamping modes.
int Tile(int i, int tiling) {
  switch (tiling) {
    case VG_TILE_PAD:
      return i < 0 ? 0 : i > 1 ? 1 : i;
    case VG_TILE_REPEAT:
      // In C++ the remainder takes the sign of the dividend, so 2 is added and the remainder taken
      // again: -3 gives -1, then 1.
      return ((i % 2) + 2) % 2;
    case VG_TILE_REFLECT: {
      // Reflection has a period of four for two texels, running 0, 1, 1, 0. Index 2 has m = 2 and
      // gives 1; index -1 has m = 3 and gives 0.
      const int m = ((i % 4) + 4) % 4;
      return m < 2 ? m : 3 - m;
    }
    // For FILL the index passes through unchanged, and the result is a valid subscript just when i
    // is already 0 or 1.
    default:
      return i;
  }
}

TEST_F(PaintPixelTest, PatternTilesUnderEveryTilingMode) {
  Held<lvImage> pattern;
  // The four texels differ in colour, so swapped axes or a shift by one texel cannot go unnoticed.
  MakeImage(pattern, VG_lRGBA_8888, 2, 2);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      pattern->WritePixel(i, j, ColorOf(kTexels[i][j], 0));
  paint.type = VG_PAINT_TYPE_PATTERN;
  paint.SetPattern(pattern.get());
  // The pattern's origin lies at surface pixel (3, 2).
  lvMatrix3 toPaint;
  // The centre of surface pixel (3, 2) is (3.5, 2.5) and maps to (0.5, 0.5), the centre of texel
  // (0, 0). The remaining entries come from the default constructor and have to be those of the
  // identity.
  toPaint[0][2] = N(-3);
  toPaint[1][2] = N(-2);
  // Red, green and blue are 0 or 1, which are the same in sRGB and in linear light, so the
  // expected colour needs no conversion. Load passes this value on, so it is set before the loop.
  tileColor = ColorOf({1, 0, 1, 0.5}, LV_COLOR_NONLINEAR);

  for (int tiling : {VG_TILE_FILL, VG_TILE_PAD, VG_TILE_REPEAT, VG_TILE_REFLECT}) {
    SCOPED_TRACE(::testing::Message() << "tiling 0x" << std::hex << tiling);
    paint.tilingMode = tiling;
    Held<lvDrawable> target;
    // With the origin at (3, 2), an 8 by 7 target covers indices -3 to 4 across and -2 to 4 down,
    // which puts samples on both sides of the pattern in both directions. A new target for each
    // mode keeps earlier results out.
    MakeDrawable(target, VG_lRGBA_8888, 8, 7, 0, ColorOf({0, 0, 0, 1}, 0));
    Load(target.get(), VG_BLEND_SRC);
    pipe.SetSurfaceToPaintMatrix(toPaint);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(::testing::Message() << std::dec << "pixel " << x << "," << y);
        pipe.ProcessPixel(x, y, lvNumber::One, 1);
        const int i = x - 3, j = y - 2;
        const bool inside = i >= 0 && i < 2 && j >= 0 && j < 2;
        // The test for FILL comes first so that Tile's unchanged index is never used as a
        // subscript outside the pattern.
        const Rgba expected = tiling == VG_TILE_FILL && !inside
                                  ? Rgba{1, 0, 1, 0.5}
                                  : kTexels[Tile(i, tiling)][Tile(j, tiling)];
        EXPECT_RGBA_NEAR(ReadPixel(target.get(), x, y), expected, 1.5 / 255);
      }
    }
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST_F(PaintPixelTest, PatternPaintWithoutImageUsesItsColour) {
  Held<lvDrawable> target;
  MakeDrawable(target, VG_sRGBA_8888, 1, 1, 0, ColorOf({0, 0, 0, 1}, 1));
  paint.type = VG_PAINT_TYPE_PATTERN;
  // The paint type is pattern but no pattern is set, so the pipe has to fall back to this colour.
  // Channels of 0 and 1 survive the conversions exactly, hence the zero tolerance.
  SetPaintColor({0, 1, 0, 1});
  Load(target.get(), VG_BLEND_SRC);
  pipe.ProcessPixel(0, 0, lvNumber::One, 1);
  EXPECT_RGBA_NEAR(ReadPixel(target.get(), 0, 0), (Rgba{0, 1, 0, 1}), 0.0);
}

struct ImageModeCase {
  const char* what;
  int imageMode;
  int targetFormat;
  Rgba image;  // straight, linear
  Rgba paint;  // straight, sRGB
  Rgba old;    // the target's colour before, in its own space
  int blend;
  Rgba expected;  // straight, in the target's space
};

TEST_F(PaintPixelTest, ImageModesCombineTheImageWithThePaint) {
  // Premultiplying the image {1, 0.5, 0, 0.6} gives red 0.6 and green 0.3, and l comes to about
  // 0.342. That is below the image's alpha of 0.6, so the minimum in the last case is the
  // luminance.
  const double l = 0.2126 * 0.6 + 0.7152 * 0.3;  // luminance of the premultiplied image
  // In the multiply case the paint's sRGB 0.5 scales the image's linear green 1 to 0.5, so the
  // channel values are multiplied as they stand, with no conversion of the paint first. In the
  // first stencil case the image is red alone: red is replaced by the white paint, while green and
  // blue keep 0.4 and 0.6.
  const ImageModeCase cases[] = {
      {"normal ignores the paint",
       VG_DRAW_IMAGE_NORMAL,
       VG_lRGBA_8888,
       {0.5, 1, 0.25, 0.8},
       {0, 0, 0, 1},
       {0, 0, 0, 1},
       VG_BLEND_SRC,
       {0.5, 1, 0.25, 0.8}},
      {"multiply takes channel products",
       VG_DRAW_IMAGE_MULTIPLY,
       VG_lRGBA_8888,
       {0.5, 1, 0.25, 0.8},
       {1, 0.5, 1, 1},
       {0, 0, 0, 1},
       VG_BLEND_SRC,
       {0.5, 0.5, 0.25, 0.8}},
      {"stencil replaces only the channels its image selects",
       VG_DRAW_IMAGE_STENCIL,
       VG_lRGBA_8888,
       {1, 0, 0, 1},
       {1, 1, 1, 1},
       {0.2, 0.4, 0.6, 1},
       VG_BLEND_SRC_OVER,
       {1, 0.4, 0.6, 1}},
      {"stencil on luminance uses min(luminance, alpha)",
       VG_DRAW_IMAGE_STENCIL,
       VG_lL_8,
       {1, 0.5, 0, 0.6},
       {1, 1, 1, 1},
       {0, 0, 0, 1},
       VG_BLEND_SRC_OVER,
       {l, l, l, 1}},
  };
  for (const ImageModeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Held<lvImage> image;
    MakeImage(image, VG_lRGBA_8888, 1, 1);
    image->WritePixel(0, 0, ColorOf(c.image, 0));
    Held<lvDrawable> target;
    // The old colour is given in the target's own space, so it takes its flags from the target's
    // format.
    const int flags = lvPixelFormat::FromImageFormat(c.targetFormat).flags;
    MakeDrawable(target, c.targetFormat, 1, 1, 0, ColorOf(c.old, flags));
    paint.type = VG_PAINT_TYPE_COLOR;
    SetPaintColor(c.paint);
    Load(target.get(), c.blend);
    // This must follow Load, which resets the image to none.
    pipe.SetImage(image.get(), c.imageMode);
    pipe.ProcessPixel(0, 0, lvNumber::One, 1);
    EXPECT_RGBA_NEAR(ReadPixel(target.get(), 0, 0), c.expected, 2.0 / 255);
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST(ColorTransform, ScalesBiasesAndClampsStraightChannels) {
  // The values are four scales followed by four biases, both in the order red, green, blue, alpha.
  struct Case {
    const char* what;
    lvColor in;
    double values[8];
    Rgba expected;  // premultiplied
  };
  const lvNumber g = lvNumber::ThreeQuarters;
  const lvNumber one = lvNumber::One;
  // The input is premultiplied, but scale and bias act on the straight colour. In the last case
  // 0.25 at alpha 0.5 is straight 0.5; the bias makes it 0.75, and premultiplied again it is
  // 0.375. In the first case 0.75 * 2 = 1.5 clamps to 1.
  const Case cases[] = {
      {"red scale 2 clamps",
       lvColor(g, g, g, one, 3),
       {2, 1, 1, 1, 0, 0, 0, 0},
       {1, 0.75, 0.75, 1}},
      {"alpha bias -1 makes it transparent",
       lvColor(g, g, g, one, 3),
       {1, 1, 1, 1, 0, 0, 0, -1},
       {0, 0, 0, 0}},
      {"works on the straight colour",
       lvColor(N(0.25), N(0.25), N(0.25), lvNumber::Half, 3),
       {1, 1, 1, 1, 0.25, 0, 0, 0},
       {0.375, 0.25, 0.25, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lvPixelPipe pipe;
    lvNumber values[8];
    for (int i = 0; i < 8; ++i)
      values[i] = N(c.values[i]);
    pipe.SetColorTransform(true, values);
    lvColor color = c.in;
    pipe.ColorTransform(color);
    EXPECT_RGBA_NEAR(RgbaOf(color), c.expected, 2.0 / 65536);
    EXPECT_EQ(color.GetFlags(), 3);
    // Switched off, the transform has to return the colour bit for bit, even though the same
    // values are passed in.
    pipe.SetColorTransform(false, values);
    color = c.in;
    pipe.ColorTransform(color);
    EXPECT_RGBA_NEAR(RgbaOf(color), RgbaOf(c.in), 0.0);
  }
  // A luminance colour comes out as RGB.
  lvPixelPipe pipe;
  const lvNumber identity[8] = {one, one, one, one};
  pipe.SetColorTransform(true, identity);
  lvColor lum(lvNumber::Half, lvNumber::Half, lvNumber::Half, one, 6);
  pipe.ColorTransform(lum);
  // Flags 6 go in and 2 come out: the bit of value 4 is gone and the bit of value 2 is kept.
  EXPECT_EQ(lum.GetFlags(), 2);
}

TEST_F(PaintPixelTest, TransformedToTransparentTheSourceLeavesTheDestination) {
  Held<lvDrawable> target;
  const Rgba old = {0.2, 0.4, 0.6, 1};
  MakeDrawable(target, VG_lRGBA_8888, 1, 1, 0, ColorOf(old, 0));
  SetPaintColor({1, 1, 1, 1});
  Load(target.get(), VG_BLEND_SRC_OVER);
  // The alpha bias of -1 takes opaque white to alpha zero. Its colour must become zero as well,
  // because SRC_OVER adds the source channels to the destination and white left in them would
  // show.
  const lvNumber values[8] = {lvNumber::One,  lvNumber::One,  lvNumber::One,  lvNumber::One,
                              lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::MinusOne};
  pipe.SetColorTransform(true, values);
  pipe.ProcessPixel(0, 0, lvNumber::One, 1);
  EXPECT_RGBA_NEAR(ReadPixel(target.get(), 0, 0), old, 1.0 / 255);
}

}  // namespace
