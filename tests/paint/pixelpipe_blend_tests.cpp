// The ten blend modes against their equations in double, and the pixel write:
// coverage mixed in linear light, the drawable's mask, several samples.
#include "painttest.h"

namespace {

using namespace painttest;

// The blend equations of the API on premultiplied colours; ac are the source
// alphas of red, green and blue.
Rgba ReferenceBlend(int mode, const Rgba& s, const double ac[3], const Rgba& d) {
  // The per-channel alphas a enter the colour equations alone; the result's alpha is worked out
  // separately below from the single alphas sa and da. The inputs must be premultiplied, or the
  // equations give wrong colours without any error.
  const double sc[3] = {s.r, s.g, s.b};
  const double dc[3] = {d.r, d.g, d.b};
  double out[3];
  double alpha = 0;
  const double sa = s.a, da = d.a;
  for (int i = 0; i < 3; ++i) {
    const double x = sc[i], y = dc[i], a = ac[i];
    switch (mode) {
      case VG_BLEND_SRC:
        out[i] = x;
        break;
      case VG_BLEND_SRC_OVER:
        out[i] = x + y * (1 - a);
        break;
      case VG_BLEND_DST_OVER:
        out[i] = x * (1 - da) + y;
        break;
      case VG_BLEND_SRC_IN:
        out[i] = x * da;
        break;
      case VG_BLEND_DST_IN:
        out[i] = y * a;
        break;
      case VG_BLEND_MULTIPLY:
        out[i] = x * (1 - da) + y * (1 - a) + x * y;
        break;
      case VG_BLEND_SCREEN:
        out[i] = x + y - x * y;
        break;
      case VG_BLEND_DARKEN:
        // The smaller of source over destination and destination over source, taken channel by
        // channel. With x = 0.25, a = 0.5, y = 0.5 and da = 1 the two are 0.5 and 0.5 + 0 = 0.5;
        // with a = 0.25 the first grows to 0.625 and the second wins.
        out[i] = fmin(x + y * (1 - a), y + x * (1 - da));
        break;
      case VG_BLEND_LIGHTEN:
        out[i] = fmax(x + y * (1 - a), y + x * (1 - da));
        break;
      // Of the modes in kModes just ADDITIVE arrives here. An eleventh mode added to that list
      // would also land here and be checked as a sum, so it needs its own case in both switches.
      default:
        out[i] = fmin(x + y, 1.0);
        break;
    }
  }
  switch (mode) {
    case VG_BLEND_SRC:
      alpha = sa;
      break;
    case VG_BLEND_DST_OVER:
      alpha = sa * (1 - da) + da;
      break;
    case VG_BLEND_SRC_IN:
    case VG_BLEND_DST_IN:
      alpha = sa * da;
      break;
    case VG_BLEND_LIGHTEN:
      // Both arguments equal sa + da - sa * da, so the maximum is the same alpha that source over
      // gives: 0.5 over 0.5 is 0.75. They can differ by double rounding at most.
      alpha = fmax(sa + da * (1 - sa), da + sa * (1 - da));
      break;
    case VG_BLEND_ADDITIVE:
      alpha = fmin(sa + da, 1.0);
      break;
    // SRC_OVER, MULTIPLY, SCREEN and DARKEN share this union of the two alphas.
    default:
      alpha = sa + da * (1 - sa);
      break;
  }
  return {out[0], out[1], out[2], alpha};
}

const int kModes[] = {VG_BLEND_SRC,     VG_BLEND_SRC_OVER, VG_BLEND_DST_OVER, VG_BLEND_SRC_IN,
                      VG_BLEND_DST_IN,  VG_BLEND_MULTIPLY, VG_BLEND_SCREEN,   VG_BLEND_DARKEN,
                      VG_BLEND_LIGHTEN, VG_BLEND_ADDITIVE};

// One operand pair for the equations. s and d are premultiplied, and in the rows below no source
// channel exceeds its own alpha in ac, nor a destination channel d.a; new rows should keep to
// that.
struct BlendInput {
  Rgba s;
  double ac[3];
  Rgba d;
};

// The rows take in a half transparent pair, an opaque source, an empty source, a sum above one
// (0.75 + 0.5), and an empty destination. In the last two rows ac differs from s.a, so an
// implementation that used the single alpha for the colour channels would fail there.
const BlendInput kInputs[] = {
    {{0.3, 0.2, 0.1, 0.5}, {0.5, 0.5, 0.5}, {0.4, 0.1, 0.6, 0.8}},
    {{1, 1, 1, 1}, {1, 1, 1}, {0.2, 0.3, 0.4, 0.5}},
    {{0, 0, 0, 0}, {0, 0, 0}, {0.7, 0.2, 0.1, 1}},
    {{0.75, 0.75, 0.75, 1}, {1, 1, 1}, {0.5, 0.5, 0.5, 1}},
    {{0.4, 0, 0, 0.4}, {0.4, 0, 0}, {0.1, 0.5, 0.3, 0.5}},  // per-channel alpha
    {{0.25, 0.5, 0.125, 0.9}, {0.3, 0.6, 0.9}, {0, 0, 0, 0}},
};

TEST(Blend, EveryModeFollowsItsEquation) {
  CheckWatcher checks;
  for (int mode : kModes) {
    for (const BlendInput& in : kInputs) {
      SCOPED_TRACE(::testing::Message()
                   << "mode 0x" << std::hex << mode << std::dec << " s " << in.s.r << "," << in.s.g
                   << "," << in.s.b << "," << in.s.a << " d " << in.d.r << "," << in.d.g << ","
                   << in.d.b << "," << in.d.a);
      // Source and destination carry different flags, 3 and 2, so that the flags of the result
      // show which operand it took them from.
      const lvColor s = ColorOf(in.s, 3);
      const lvColor d = ColorOf(in.d, 2);
      const lvColor r = lvPixelPipe::Blend(s, N(in.ac[0]), N(in.ac[1]), N(in.ac[2]), d, mode);
      // The reference works on the values after their conversion to lvNumber and back. Rounding of
      // the inputs therefore cancels out, and the tolerance of four 16.16 steps is left for the
      // arithmetic inside Blend.
      const double ac[3] = {D(N(in.ac[0])), D(N(in.ac[1])), D(N(in.ac[2]))};
      const Rgba expected = ReferenceBlend(mode, RgbaOf(s), ac, RgbaOf(d));
      EXPECT_RGBA_NEAR(RgbaOf(r), expected, 4.0 / 65536);
      // SRC keeps the flags of the source; the other nine modes answer in the destination's.
      EXPECT_EQ(r.GetFlags(), mode == VG_BLEND_SRC ? 3 : 2);
    }
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST(Blend, NamedCases) {
  const lvNumber half = lvNumber::Half;
  const lvColor d(N(0.4), N(0.2), N(0.6), N(0.8), 2);
  // DST_IN with source alpha one half halves the destination.
  lvColor r =
      lvPixelPipe::Blend(lvColor(half, half, half, half, 2), half, half, half, d, VG_BLEND_DST_IN);
  EXPECT_RGBA_NEAR(RgbaOf(r), (Rgba{0.2, 0.1, 0.3, 0.4}), 2.0 / 65536);
  // ADDITIVE of 0.75 and 0.5 saturates.
  const lvColor s(N(0.75), N(0.75), N(0.75), N(0.75), 2);
  const lvColor d2(half, half, half, half, 2);
  r = lvPixelPipe::Blend(s, N(0.75), N(0.75), N(0.75), d2, VG_BLEND_ADDITIVE);
  // 0.75 + 0.5 is 1.25 and clamps to exactly one, which is why no tolerance is needed.
  EXPECT_RGBA_NEAR(RgbaOf(r), (Rgba{1, 1, 1, 1}), 0.0);
  // LIGHTEN and DARKEN of one half over one half both give alpha 0.75.
  const lvColor h(N(0.25), N(0.25), N(0.25), half, 2);
  for (int mode : {VG_BLEND_LIGHTEN, VG_BLEND_DARKEN}) {
    r = lvPixelPipe::Blend(h, half, half, half, h, mode);
    // 0.5 + 0.5 * 0.5 has an exact 16.16 value, so the alpha is compared for equality.
    EXPECT_EQ(r.a, lvNumber::ThreeQuarters) << mode;
  }
}

// A pipe drawing a flat colour into a drawable.
class PixelWriteTest : public ContextTest {
 protected:
  // Sets the straight colour first and derives drawColor from it by premultiplying a copy. A test
  // that changed just one of the two would leave the paint inconsistent.
  void SetPaintColor(lvDrawable*, const Rgba& straightColor) {
    paint.color = ColorOf(straightColor, LV_COLOR_NONLINEAR);
    paint.drawColor = paint.color;
    paint.drawColor.Premultiply();
  }
  // Puts the pipe into a known state with no image, so the paint alone supplies the source. A test
  // may call it again to change blend mode or masking on the same target.
  void Load(lvDrawable* target, const Rgba& straightColor, int mode, bool masking) {
    SetPaintColor(target, straightColor);
    pipe.SetTileFillColor(lvColor());
    pipe.SetPaint(&paint);
    pipe.SetImageQuality(VG_IMAGE_QUALITY_NONANTIALIASED);
    pipe.SetBlendMode(mode);
    pipe.SetDrawable(target);
    pipe.SetMasking(masking);
    pipe.SetImage(nullptr, VG_DRAW_IMAGE_NORMAL);
  }
  // The pipe is handed the address of this paint. Members are destroyed in reverse order, so
  // declaring the paint first keeps it alive for as long as the pipe.
  lvPaint paint;
  lvPixelPipe pipe;
  CheckWatcher checks;
};

TEST_F(PixelWriteTest, CoverageMixesTheBlendWithTheOldColour) {
  Held<lvDrawable> target;
  const Rgba old = {0.2, 0.4, 0.6, 1};
  MakeDrawable(target, VG_lRGBA_8888, 2, 1, 0, ColorOf(old, 0));
  // The paint colour is sRGB; the target linear.
  const Rgba paintColor = {0.8, 0.5, 0.1, 0.6};
  Load(target.get(), paintColor, VG_BLEND_SRC_OVER, false);
  // Two pixels share one setup: the first has a quarter of coverage and shows the mix, the second
  // has full coverage and shows the plain blend.
  pipe.ProcessPixel(0, 0, lvNumber::Quarter, 1);
  pipe.ProcessPixel(1, 0, lvNumber::One, 1);

  // The straight channels go to linear light before they are multiplied by alpha; the other order
  // gives a different colour because the curve is not linear. Red 0.8 becomes about 0.604, then
  // 0.362 premultiplied.
  const Rgba s = {SrgbToLinear(0.8) * 0.6, SrgbToLinear(0.5) * 0.6, SrgbToLinear(0.1) * 0.6, 0.6};
  const double ac[3] = {0.6, 0.6, 0.6};
  const Rgba full = ReferenceBlend(VG_BLEND_SRC_OVER, s, ac, old);
  // Coverage weighs the finished blend against the old colour. For red the blend is 0.362 + 0.2 *
  // 0.4 = 0.442, and a quarter of it with three quarters of 0.2 gives about 0.261. Alpha stays 1,
  // since 0.6 over an opaque pixel is opaque.
  const Rgba quarter = {old.r * 0.75 + full.r * 0.25, old.g * 0.75 + full.g * 0.25,
                        old.b * 0.75 + full.b * 0.25, 1};
  EXPECT_RGBA_NEAR(ReadPixel(target.get(), 0, 0), quarter, 1.5 / 255);
  EXPECT_RGBA_NEAR(ReadPixel(target.get(), 1, 0), full, 1.5 / 255);
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST_F(PixelWriteTest, CoverageOnAnSrgbTargetMixesInLinearLight) {
  Held<lvDrawable> target;
  MakeDrawable(target, VG_sRGBA_8888, 1, 1, 0, ColorOf({0, 0, 0, 1}, 1));
  Load(target.get(), {1, 1, 1, 1}, VG_BLEND_SRC_OVER, false);
  pipe.ProcessPixel(0, 0, lvNumber::Half, 1);
  const double grey = LinearToSrgb(0.5);  // about 0.735, not 0.5
  EXPECT_RGBA_NEAR(ReadPixel(target.get(), 0, 0), (Rgba{grey, grey, grey, 1}), 1.5 / 255);
}

TEST_F(PixelWriteTest, FullCoverageOnAnSrgbTargetWritesTheBlendUnchanged) {
  Held<lvDrawable> target;
  MakeDrawable(target, VG_sRGBA_8888, 8, 1, 0, ColorOf({0, 0, 0, 1}, 1));
  Load(target.get(), {0, 0, 0, 1}, VG_BLEND_SRC, false);
  for (int x = 0; x < 8; ++x) {
    // The levels run from 4 to 46 in steps of 6, each an exact 8-bit value. Dark sRGB levels lie
    // closest together in linear light, so a lossy trip through it would show here first. The
    // tolerance of half a level accepts no neighbouring level.
    const double level = (4 + 6 * x) / 255.0;
    // The paint changes in place after Load, with no second SetPaint, so the pipe has to pick up
    // the current colour at each pixel.
    SetPaintColor(target.get(), {level, level, level, 1});
    pipe.ProcessPixel(x, 0, lvNumber::One, 1);
    EXPECT_RGBA_NEAR(ReadPixel(target.get(), x, 0), (Rgba{level, level, level, 1}), 0.5 / 255) << x;
  }
}

TEST_F(PixelWriteTest, MaskScalesCoverageAndZeroMaskLeavesThePixel) {
  Held<lvDrawable> target;
  const Rgba black = {0, 0, 0, 1};
  MakeDrawable(target, VG_lRGBA_8888, 3, 1, 8, ColorOf(black, 0));
  lvSampleBuffer* mask = target->GetMaskBuffer();
  ASSERT_NE(mask, nullptr);
  mask->WriteCoverage(0, 0, lvNumber::Half);
  mask->WriteCoverage(1, 0, lvNumber::Zero);
  // Pixel 2 keeps the full coverage that a new mask starts with.
  Load(target.get(), {1, 1, 1, 1}, VG_BLEND_SRC_OVER, true);
  for (int x = 0; x < 3; ++x)
    pipe.ProcessPixel(x, 0, lvNumber::Quarter, 1);
  // White over black makes the grey equal to the effective coverage: 0.25 * 0.5 = 0.125 under the
  // half mask and 0.25 under the full one. The zero mask must leave its pixel exactly as it was,
  // hence the tolerance of zero.
  EXPECT_RGBA_NEAR(ReadPixel(target.get(), 0, 0), (Rgba{0.125, 0.125, 0.125, 1}), 1.0 / 255);
  EXPECT_RGBA_NEAR(ReadPixel(target.get(), 1, 0), black, 0.0);
  EXPECT_RGBA_NEAR(ReadPixel(target.get(), 2, 0), (Rgba{0.25, 0.25, 0.25, 1}), 1.0 / 255);

  // Without masking the mask is not read.
  Load(target.get(), {1, 1, 1, 1}, VG_BLEND_SRC, false);
  // This pixel's mask value is still zero, so it would stay black if the mask were consulted.
  pipe.ProcessPixel(1, 0, lvNumber::One, 1);
  EXPECT_RGBA_NEAR(ReadPixel(target.get(), 1, 0), (Rgba{1, 1, 1, 1}), 0.0);
}

TEST_F(PixelWriteTest, SeveralSamplesWriteOnlyCoveredSamplesInsideTheMask) {
  const lvPixelFormat format = lvPixelFormat::FromImageFormat(VG_lRGBA_8888);
  Held<lvDrawable> target(lvDrawable::Create(format, 2, 1, 4, 8));
  ASSERT_NE(target.get(), nullptr);
  lvSampleBuffer* color = target->GetColorBuffer();
  // The samples are written directly below, so the storage has to be in memory first.
  ASSERT_TRUE(color->GetImage()->SyncStorage(LV_IMAGE_IN_MEMORY, true));
  const lvColor black = ColorOf({0, 0, 0, 1}, 0);
  for (int x = 0; x < 2; ++x)
    for (int i = 0; i < 4; ++i)
      color->WriteSample(x, 0, i, black);
  lvSampleBuffer* mask = target->GetMaskBuffer();
  ASSERT_NE(mask, nullptr);
  // Bit i stands for sample i. Pixel 0 has mask 0x6 (samples 1 and 2) and is drawn with 0xB
  // (samples 0, 1 and 3), which leaves 0x2, sample 1. Pixel 1 has 0x3 against 0xC, which share no
  // bit, so nothing may be written there.
  mask->WriteCoverageBits(0, 0, 0x6);
  mask->WriteCoverageBits(1, 0, 0x3);

  Load(target.get(), {1, 1, 1, 1}, VG_BLEND_SRC_OVER, true);
  // Coverage plays no part: each covered sample takes the full blend.
  pipe.ProcessPixel(0, 0, lvNumber::Quarter, 0xB);
  pipe.ProcessPixel(1, 0, lvNumber::Half, 0xC);
  for (int x = 0; x < 2; ++x) {
    for (int i = 0; i < 4; ++i) {
      lvColor c;
      color->ReadSample(x, 0, i, c);
      const bool written = x == 0 && i == 1;
      EXPECT_EQ(c.r, written ? lvNumber::One : lvNumber::Zero) << x << " sample " << i;
    }
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

}  // namespace
