// Pixel formats: the standard values, their layouts and the layout checks.
#include <set>

#include "imagetestutil.h"
#include "lvpixelformat.h"

using namespace imagetest;

// The set drops duplicates, so a size of 40 also proves that no two names share a value. The scan
// then checks both directions: each standard value is accepted and each gap between them refused.
// In the last list, 0x100 | 1 is 257, which a check of the low byte alone would take for format 1.
TEST(PixelFormat, ExactlyTheStandardValuesAreValid) {
  std::set<int> standard;
  for (const NamedFormat& f : AllFormats())
    standard.insert(f.value);
  ASSERT_EQ(standard.size(), 40u);
  for (int v = -300; v <= 600; ++v)
    EXPECT_EQ(lvIsValidImageFormat(v), standard.count(v) == 1) << v;
  for (int v : {15, 20, 63, 67, 70, 134, 195, 202, -1, -64, INT32_MIN, INT32_MAX, 0x100 | 1})
    EXPECT_FALSE(lvIsValidImageFormat(v)) << v;
}

TEST(PixelFormat, LayoutsMatchTheirNames) {
  CheckWatcher watch;
  for (const NamedFormat& f : AllFormats()) {
    SCOPED_TRACE(f.name);
    // The expected layout is worked out from the name string, so a wrong table entry cannot agree
    // with itself.
    const NameLayout expected = LayoutFromName(f.name);
    const lvPixelFormat pf = lvPixelFormat::FromImageFormat(f.value);
    EXPECT_EQ(pf.rBits, expected.bits[0]);
    EXPECT_EQ(pf.gBits, expected.bits[1]);
    EXPECT_EQ(pf.bBits, expected.bits[2]);
    EXPECT_EQ(pf.aBits, expected.bits[3]);
    EXPECT_EQ(pf.lBits, expected.bits[4]);
    EXPECT_EQ(pf.rShift, expected.shift[0]);
    EXPECT_EQ(pf.gShift, expected.shift[1]);
    EXPECT_EQ(pf.bShift, expected.shift[2]);
    EXPECT_EQ(pf.aShift, expected.shift[3]);
    EXPECT_EQ(pf.lShift, 0);
    EXPECT_EQ(pf.bitsPerPixel, expected.bitsPerPixel);
    EXPECT_EQ(pf.flags, expected.flags);
    EXPECT_EQ(pf.format, f.value);
    EXPECT_TRUE(pf.IsValid());
  }
  // Spot values: 1555 in ARGB order, 565 in BGR order, BW_1 linear luminance.
  const lvPixelFormat argb1555 = lvPixelFormat::FromImageFormat(68);
  EXPECT_EQ(argb1555.aShift, 15);
  EXPECT_EQ(argb1555.rShift, 10);
  const lvPixelFormat bgr565 = lvPixelFormat::FromImageFormat(131);
  // Red sits in bits 0 to 4, green in 5 to 10 and blue in 11 to 15.
  EXPECT_EQ(bgr565.rShift, 0);
  EXPECT_EQ(bgr565.bShift, 11);
  EXPECT_EQ(lvPixelFormat::FromImageFormat(12).flags, 4);
  EXPECT_EQ(lvPixelFormat::FromImageFormat(6).flags, 5);
}

TEST(PixelFormat, IsValidChecksTheLayout) {
  const lvPixelFormat base = lvPixelFormat::FromImageFormat(1);

  lvPixelFormat mixed = lvPixelFormat::FromChannelBits(0, 0, 0, 0, 8, 8);
  mixed.aBits = 1;  // luminance and alpha together
  EXPECT_FALSE(mixed.IsValid());

  // The three channels fill the 24 bits exactly, yet the layout is refused.
  lvPixelFormat wide = lvPixelFormat::FromChannelBits(8, 8, 8, 0, 0, 24);
  EXPECT_FALSE(wide.IsValid());

  lvPixelFormat overlapping = lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
  // Green now covers bits 4 to 9 and shares bit 4 with blue, which covers 0 to 4.
  overlapping.gShift = 4;
  EXPECT_FALSE(overlapping.IsValid());

  lvPixelFormat mislabelled = base;
  mislabelled.format = 65;  // ARGB shifts differ from these RGBA ones
  EXPECT_FALSE(mislabelled.IsValid());
  lvPixelFormat relabelled = base;
  relabelled.flags = 0;  // flags are not compared with the table
  EXPECT_TRUE(relabelled.IsValid());

  lvPixelFormat alpha2 = {};
  alpha2.aBits = 2;
  alpha2.bitsPerPixel = 2;
  // With -1 there is no standard format whose table entry the layout must match.
  alpha2.format = -1;
  EXPECT_TRUE(alpha2.IsValid());
}

TEST(PixelFormat, SurfaceLayoutFromChannelBits) {
  CheckWatcher watch;
  const lvPixelFormat f = lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16);
  EXPECT_EQ(f.rShift, 11);
  EXPECT_EQ(f.gShift, 5);
  EXPECT_EQ(f.bShift, 0);
  EXPECT_EQ(f.format, -1);
  EXPECT_EQ(f.flags, LV_COLOR_NONLINEAR);
  EXPECT_TRUE(f.IsValid());
  // Six one bits moved up by five: 0x3F << 5 is 0x7E0.
  EXPECT_EQ(lvChannelMask(6, 5), 0x7E0u);
  // Shifting a 32-bit value by 32 is undefined in C++, so this case needs its own answer of 0.
  EXPECT_EQ(lvChannelMask(8, 32), 0u);
}
