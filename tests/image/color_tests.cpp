// Colour values: transfer tables, channel unpack/quantise/dither and conversions.
#include <math.h>

#include "imagetestutil.h"
#include "lvcolor.h"

using namespace imagetest;

namespace {

// The transfer curves evaluated independently in double precision.
uint32_t Reference(bool toSRGB, int i) {
  const double x = i / 255.0;
  double y;
  if (toSRGB)
    y = x <= 0.00304 ? 12.92 * x : 1.0556 * pow(x, 1.0 / 2.4) - 0.0556;
  else
    y = x <= 0.03928 ? x / 12.92 : pow((x + 0.0556) / 1.0556, 2.4);
  return static_cast<uint32_t>(floor(65536.0 * y + 0.5));
}

}  // namespace

TEST(ColorTables, MatchTheCurvesEntryByEntry) {
  const uint32_t linearToSRGB[4] = {0, 3231, 5533, 7222};
  const uint32_t sRGBToLinear[4] = {0, 20, 40, 60};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(lvLinearToSRGBTable[i], linearToSRGB[i]);
    EXPECT_EQ(lvSRGBToLinearTable[i], sRGBToLinear[i]);
  }
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(lvLinearToSRGBTable[i], Reference(true, i)) << i;
    EXPECT_EQ(lvSRGBToLinearTable[i], Reference(false, i)) << i;
  }
  EXPECT_EQ(lvLinearToSRGBTable[255], 65536u);
  EXPECT_EQ(lvSRGBToLinearTable[255], 65536u);
}

TEST(ColorTransfer, LinearSegmentEndsAtItsKnee) {
  // Raw 199 takes the slope (199 * 12.92 in 16.16), raw 200 the table at index 1.
  EXPECT_EQ(lvLinearToSRGB(lvNumber::FromRaw(199)).Raw(),
            static_cast<int32_t>((199LL * 846725) >> 16));
  EXPECT_EQ(lvLinearToSRGB(lvNumber::FromRaw(200)).Raw(), 3231);
  EXPECT_EQ(lvSRGBToLinear(lvNumber::FromRaw(2574)).Raw(),
            static_cast<int32_t>((2574LL << 16) / 846725));
  EXPECT_EQ(lvSRGBToLinear(lvNumber::One).Raw(), 65536);
}

TEST(ColorChannels, UnpackQuantizeAndDither) {
  EXPECT_EQ(lvUnpackChannel(128, 255).Raw(), 32896);
  EXPECT_EQ(lvUnpackChannel(255, 255).Raw(), 65536);
  EXPECT_EQ(lvUnpackChannel(31, 31).Raw(), 65536);
  EXPECT_EQ(lvUnpackChannel(0x1FF, 255).Raw(), 65536);  // only the channel's bits count

  EXPECT_EQ(lvQuantizeChannel(lvNumber::Half, 255), 128);
  EXPECT_EQ(lvQuantizeChannel(N(-0.25), 255), 0);
  EXPECT_EQ(lvQuantizeChannel(N(1.5), 31), 31);
  // Every level of every depth comes back from its own unpacked value.
  for (int bits = 1; bits <= 8; ++bits) {
    const int m = (1 << bits) - 1;
    for (int v = 0; v <= m; ++v)
      ASSERT_EQ(lvQuantizeChannel(lvUnpackChannel(v, m), m), v) << bits << " " << v;
  }

  // Mid-grey 128/255 into 5 bits lies at 15.56: threshold 0 rounds up, 15/16 down.
  const lvNumber grey = lvUnpackChannel(128, 255);
  EXPECT_EQ(lvQuantizeChannel(lvDitherChannel(grey, 5, lvNumber::Zero), 31), 16);
  EXPECT_EQ(lvQuantizeChannel(lvDitherChannel(grey, 5, N(15.0 / 16)), 31), 15);
  EXPECT_EQ(lvDitherChannel(lvNumber::One, 5, lvNumber::Zero).Raw(), 65536);
}

TEST(ColorConvert, SpaceChangesOfTheTable) {
  CheckWatcher watch;
  // Linear red to linear luminance is the red weight.
  lvColor c = Rgba(1, 0, 0, 1, 0);
  c.Convert(LV_COLOR_LUMINANCE);
  EXPECT_EQ(c.r.Raw(), 0x366D);
  EXPECT_EQ(c.g.Raw(), 0x366D);
  EXPECT_EQ(c.b.Raw(), 0x366D);
  EXPECT_EQ(c.GetFlags(), LV_COLOR_LUMINANCE);

  // To sRGB luminance: the table at round(0.2126 * 255) = 54.
  c = Rgba(1, 0, 0, 1, 0);
  c.Convert(LV_COLOR_LUMINANCE | LV_COLOR_NONLINEAR);
  EXPECT_EQ(static_cast<uint32_t>(c.r.Raw()), lvLinearToSRGBTable[54]);

  // sRGB to linear goes through the table at the channel's 8-bit index.
  c = Levels8(128, 255, 0, 255, LV_COLOR_NONLINEAR);
  c.Convert(0);
  EXPECT_EQ(static_cast<uint32_t>(c.r.Raw()), lvSRGBToLinearTable[128]);
  EXPECT_EQ(c.g.Raw(), 65536);
  EXPECT_EQ(c.b.Raw(), 0);

  // Premultiplied with alpha 0 to anything: colour channels 0.
  c = lvColor(lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero,
              LV_COLOR_PREMULTIPLIED | LV_COLOR_NONLINEAR);
  c.Convert(0);
  EXPECT_EQ(c.r.Raw(), 0);
  EXPECT_EQ(c.a.Raw(), 0);

  // Straight to premultiplied in the same space multiplies by alpha.
  c = Rgba(1, 0.5, 0, 0.5, LV_COLOR_NONLINEAR);
  c.Convert(LV_COLOR_NONLINEAR | LV_COLOR_PREMULTIPLIED);
  EXPECT_EQ(c.r.Raw(), 32768);
  EXPECT_EQ(c.g.Raw(), 16384);
  c.Convert(LV_COLOR_NONLINEAR);
  EXPECT_EQ(c.r.Raw(), 65536);
  EXPECT_EQ(c.g.Raw(), 32768);
}

TEST(ColorConvert, ClampAndPremultiply) {
  lvColor c = Rgba(1.5, -0.5, 0.75, 0.5, LV_COLOR_PREMULTIPLIED);
  c.Clamp();
  EXPECT_EQ(c.r.Raw(), 32768);  // at most alpha when premultiplied
  EXPECT_EQ(c.g.Raw(), 0);
  EXPECT_EQ(c.b.Raw(), 32768);
  lvColor straight = Rgba(1, 0.5, 0.25, 0.5, 0);
  straight.Premultiply();
  EXPECT_TRUE(straight.IsPremultiplied());
  EXPECT_EQ(straight.r.Raw(), 32768);
  straight.Unpremultiply();
  EXPECT_EQ(straight.r.Raw(), 65536);
  EXPECT_EQ(straight.g.Raw(), 32768);
}

TEST(ColorSet, LuminanceFlagIsReportedButStored) {
  CheckWatcher watch;
  lvColor c;
  c.Set(lvNumber::Half, lvNumber::Half, lvNumber::Half, lvNumber::One, 4);
  EXPECT_NE(watch.Captured().find("DEBUGCHK"), std::string::npos);
  watch.Reset();
  EXPECT_EQ(c.GetFlags(), 4);
}
