// vgSet*/vgGet*/vgGetVectorSize through the entry points.
#include <math.h>
#include <stdint.h>

#include <vector>

#include "apitestcontext.h"
#include "lvapiframe.h"
#include "lvcontext.h"

namespace {

using StateTest = ApiTest;

// The value is a float because the table is compared with vgGetf. The large limits are powers of
// two, such as 268435456 = 2^28, so they are exact in single precision.
struct ScalarDefault {
  VGParamType type;
  float value;
};

// Every scalar parameter of a new context, as vgGetf reads it.
const ScalarDefault kScalarDefaults[] = {
    {VG_MATRIX_MODE, 0x1400},
    {VG_FILL_RULE, 0x1900},
    {VG_IMAGE_QUALITY, 2},
    {VG_RENDERING_QUALITY, 0x1202},
    {VG_BLEND_MODE, 0x2001},
    {VG_IMAGE_MODE, 0x1F00},
    {VG_STROKE_LINE_WIDTH, 1.0f},
    {VG_STROKE_CAP_STYLE, 0x1700},
    {VG_STROKE_JOIN_STYLE, 0x1800},
    {VG_STROKE_MITER_LIMIT, 4.0f},
    {VG_STROKE_DASH_PHASE, 0.0f},
    {VG_STROKE_DASH_PHASE_RESET, 0},
    {VG_MASKING, 0},
    {VG_SCISSORING, 0},
    {VG_PIXEL_LAYOUT, 0x1300},
    {VG_SCREEN_LAYOUT, 0x1300},
    {VG_FILTER_FORMAT_LINEAR, 0},
    {VG_FILTER_FORMAT_PREMULTIPLIED, 0},
    {VG_FILTER_CHANNEL_MASK, 15},
    {VG_COLOR_TRANSFORM, 0},
    {VG_MAX_SCISSOR_RECTS, 256},
    {VG_MAX_DASH_COUNT, 256},
    {VG_MAX_KERNEL_SIZE, 256},
    {VG_MAX_SEPARABLE_KERNEL_SIZE, 256},
    {VG_MAX_COLOR_RAMP_STOPS, 256},
    {VG_MAX_IMAGE_WIDTH, 16384},
    {VG_MAX_IMAGE_HEIGHT, 16384},
    {VG_MAX_IMAGE_PIXELS, 268435456.0f},
    {VG_MAX_IMAGE_BYTES, 1073741824.0f},
    {VG_MAX_FLOAT, 1.0e37f},
    {VG_MAX_GAUSSIAN_STD_DEVIATION, 128.0f},
};

TEST_F(StateTest, NewContextReadsEveryScalarDefault) {
  for (const ScalarDefault& d : kScalarDefaults) {
    SCOPED_TRACE(::testing::Message() << "type 0x" << std::hex << d.type);
    EXPECT_EQ(vgGetf(d.type), d.value);
    EXPECT_EQ(vgGetVectorSize(d.type), 1);
    // No default in the table is -7, so a vgGetfv that wrote nothing would be noticed.
    VGfloat one = -7.0f;
    vgGetfv(d.type, 1, &one);
    EXPECT_EQ(one, d.value);
    // 1.0e37 does not fit in a VGint, so the cast would be undefined. The integer read of this
    // parameter gives a bit pattern instead, which ReadOnlyLimitsAcceptWritesAndKeepTheirValues
    // checks.
    if (d.type != VG_MAX_FLOAT) {
      EXPECT_EQ(vgGeti(d.type), static_cast<VGint>(d.value));
    }
  }
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(StateTest, NewContextReadsEveryVectorDefault) {
  // The scissor list and the dash pattern vary in length and start empty; the other four vectors
  // have a fixed size.
  EXPECT_EQ(vgGetVectorSize(VG_SCISSOR_RECTS), 0);
  EXPECT_EQ(vgGetVectorSize(VG_STROKE_DASH_PATTERN), 0);
  EXPECT_EQ(vgGetVectorSize(VG_TILE_FILL_COLOR), 4);
  EXPECT_EQ(vgGetVectorSize(VG_CLEAR_COLOR), 4);
  EXPECT_EQ(vgGetVectorSize(VG_GLYPH_ORIGIN), 2);
  EXPECT_EQ(vgGetVectorSize(VG_COLOR_TRANSFORM_VALUES), 8);

  // The nines differ from the expected zeros, so the comparison fails if the call leaves the array
  // untouched.
  VGfloat color[4] = {9, 9, 9, 9};
  vgGetfv(VG_TILE_FILL_COLOR, 4, color);
  EXPECT_EQ(std::vector<VGfloat>(color, color + 4), std::vector<VGfloat>(4, 0.0f));
  vgGetfv(VG_CLEAR_COLOR, 4, color);
  EXPECT_EQ(std::vector<VGfloat>(color, color + 4), std::vector<VGfloat>(4, 0.0f));
  VGfloat origin[2] = {9, 9};
  vgGetfv(VG_GLYPH_ORIGIN, 2, origin);
  EXPECT_EQ(origin[0], 0.0f);
  EXPECT_EQ(origin[1], 0.0f);
  VGfloat transform[8];
  vgGetfv(VG_COLOR_TRANSFORM_VALUES, 8, transform);
  // Four scale factors of 1 followed by four biases of 0, a transform that changes no colour.
  EXPECT_EQ(std::vector<VGfloat>(transform, transform + 8),
            (std::vector<VGfloat>{1, 1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// Both bounds are inclusive: low - 1 and high + 1 are the nearest values that must be refused.
struct RangedParameter {
  VGParamType type;
  VGint low;
  VGint high;
};

const RangedParameter kRanges[] = {
    {VG_MATRIX_MODE, 0x1400, 0x1404},
    {VG_FILL_RULE, 0x1900, 0x1901},
    {VG_IMAGE_QUALITY, 1, 4},
    {VG_RENDERING_QUALITY, 0x1200, 0x1202},
    {VG_BLEND_MODE, 0x2000, 0x2009},
    {VG_IMAGE_MODE, 0x1F00, 0x1F02},
    {VG_STROKE_CAP_STYLE, 0x1700, 0x1702},
    {VG_STROKE_JOIN_STYLE, 0x1800, 0x1802},
    {VG_PIXEL_LAYOUT, 0x1300, 0x1304},
};

TEST_F(StateTest, RangedParametersAcceptBothEndsAndRejectOutside) {
  for (const RangedParameter& r : kRanges) {
    SCOPED_TRACE(::testing::Message() << "type 0x" << std::hex << r.type);
    // Taken from the context rather than from a table, so the check after the two refused writes
    // holds whatever the default is.
    VGint before = vgGeti(r.type);
    vgSeti(r.type, r.low - 1);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
    vgSeti(r.type, r.high + 1);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(vgGeti(r.type), before);  // rejected, not clamped
    // The upper end goes in through the integer setter and the lower end through the float setter,
    // so both paths are shown to accept a bound. The parameter is left at its low value.
    vgSeti(r.type, r.high);
    EXPECT_EQ(vgGeti(r.type), r.high);
    vgSetf(r.type, static_cast<VGfloat>(r.low));
    EXPECT_EQ(vgGeti(r.type), r.low);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
}

// The check is on the range 1 to 4, not on a list of the named qualities, which are the single
// bits 1, 2 and 4. So 3 is stored, and it remains after the two refused writes.
TEST_F(StateTest, ImageQualityAcceptsThreeAndRejectsZeroAndFive) {
  vgSeti(VG_IMAGE_QUALITY, 3);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGeti(VG_IMAGE_QUALITY), 3);
  vgSeti(VG_IMAGE_QUALITY, 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgSeti(VG_IMAGE_QUALITY, 5);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGeti(VG_IMAGE_QUALITY), 3);
}

TEST_F(StateTest, FloatValuesOfIntParametersTruncate) {
  vgSetf(VG_FILL_RULE, 6400.9f);  // 0x1900 after truncation
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGeti(VG_FILL_RULE), VG_EVEN_ODD);
  // Switching to the other rule first makes the next check meaningful: if 6399.9 were rounded to
  // 6400 instead of cut to 6399, the rule would change back to VG_EVEN_ODD.
  vgSeti(VG_FILL_RULE, VG_NON_ZERO);
  vgSetf(VG_FILL_RULE, 6399.9f);  // 6399: below the range
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGeti(VG_FILL_RULE), VG_NON_ZERO);
  vgSetf(VG_FILTER_CHANNEL_MASK, 3.0e9f);  // saturates to the largest int
  EXPECT_EQ(vgGeti(VG_FILTER_CHANNEL_MASK), 0x7FFFFFFF);
  // Truncation goes towards zero, so -2.9 becomes -2. Number parameters read as ints are floored
  // instead, as NumbersConvertAtTheBoundary shows.
  vgSetf(VG_FILTER_CHANNEL_MASK, -2.9f);
  EXPECT_EQ(vgGeti(VG_FILTER_CHANNEL_MASK), -2);
}

TEST_F(StateTest, FlagParametersStoreZeroOrOne) {
  const VGParamType flags[] = {
      VG_STROKE_DASH_PHASE_RESET,     VG_MASKING,        VG_SCISSORING, VG_FILTER_FORMAT_LINEAR,
      VG_FILTER_FORMAT_PREMULTIPLIED, VG_COLOR_TRANSFORM};
  for (VGParamType type : flags) {
    SCOPED_TRACE(::testing::Message() << "type 0x" << std::hex << type);
    // Any non-zero int is stored as 1, so the 5 itself cannot be read back.
    vgSeti(type, 5);
    EXPECT_EQ(vgGeti(type), 1);
    vgSeti(type, 0);
    EXPECT_EQ(vgGeti(type), 0);
    vgSetf(type, -0.5f);  // truncates to 0
    EXPECT_EQ(vgGeti(type), 0);
    // The float is truncated before it is tested for zero: -1.5 becomes -1, which is non-zero,
    // while -0.5 above became 0.
    vgSetf(type, -1.5f);
    EXPECT_EQ(vgGeti(type), 1);
  }
  vgSeti(VG_FILTER_CHANNEL_MASK, 0x12345);  // any int is kept
  EXPECT_EQ(vgGeti(VG_FILTER_CHANNEL_MASK), 0x12345);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// Negative widths, limits and phases are stored without an error. The values are multiples of 1/4,
// which the 1/65536 resolution holds exactly, so they can be compared for equality.
TEST_F(StateTest, NumberParametersAreNotRangeChecked) {
  vgSetf(VG_STROKE_LINE_WIDTH, -2.0f);
  vgSetf(VG_STROKE_MITER_LIMIT, -3.5f);
  vgSetf(VG_STROKE_DASH_PHASE, -0.25f);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetf(VG_STROKE_LINE_WIDTH), -2.0f);
  EXPECT_EQ(vgGetf(VG_STROKE_MITER_LIMIT), -3.5f);
  EXPECT_EQ(vgGetf(VG_STROKE_DASH_PHASE), -0.25f);
}

TEST_F(StateTest, NumbersConvertAtTheBoundary) {
  // A tiny non-zero float never becomes 0: it is kept as one 1/65536 unit.
  vgSetf(VG_STROKE_LINE_WIDTH, 0.000001f);
  EXPECT_EQ(vgGetf(VG_STROKE_LINE_WIDTH), 1.0f / 65536.0f);
  vgSetf(VG_STROKE_MITER_LIMIT, -0.000001f);
  EXPECT_EQ(vgGetf(VG_STROKE_MITER_LIMIT), -1.0f / 65536.0f);
  // Ints become whole numbers.
  vgSeti(VG_STROKE_LINE_WIDTH, 3);
  EXPECT_EQ(vgGetf(VG_STROKE_LINE_WIDTH), 3.0f);
  // Numbers read as ints are floored.
  vgSetf(VG_STROKE_LINE_WIDTH, 2.75f);
  EXPECT_EQ(vgGeti(VG_STROKE_LINE_WIDTH), 2);
  vgSetf(VG_STROKE_LINE_WIDTH, -2.25f);
  // Flooring goes towards minus infinity: -2.25 gives -3, where truncation would give -2.
  EXPECT_EQ(vgGeti(VG_STROKE_LINE_WIDTH), -3);
  vgSetf(VG_STROKE_DASH_PHASE, -0.5f);
  EXPECT_EQ(vgGeti(VG_STROKE_DASH_PHASE), -1);
}

// An int outside the number range saturates at its end, as the same value
// set as a float does: 40000 is not read as 40000 << 16 wrapped (-25536).
TEST_F(StateTest, IntsOutsideTheNumberRangeSaturateLikeFloats) {
  struct Case {
    const char* name;
    VGParamType type;
    VGint count;  // of the vector; the value goes into element count - 1
  } cases[] = {
      {"line width", VG_STROKE_LINE_WIDTH, 1}, {"miter limit", VG_STROKE_MITER_LIMIT, 1},
      {"dash phase", VG_STROKE_DASH_PHASE, 1}, {"dash pattern", VG_STROKE_DASH_PATTERN, 2},
      {"glyph origin", VG_GLYPH_ORIGIN, 2},    {"colour transform", VG_COLOR_TRANSFORM_VALUES, 8},
  };
  for (const Case& c : cases) {
    // The list holds both ends of the number range (32767 and -32768), the first ints beyond them,
    // two values further out and the extremes of VGint.
    for (VGint value : {40000, -40000, 32768, -32769, INT32_MAX, INT32_MIN, 32767, -32768}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << value);
      const int last = c.count - 1;
      // The ones fill the elements before the last, so only one element is under test while the
      // vector still has the full count its setter needs.
      VGint ints[8] = {1, 1, 1, 1, 1, 1, 1, 1};
      VGfloat floats[8] = {1, 1, 1, 1, 1, 1, 1, 1};
      ints[last] = value;
      floats[last] = static_cast<VGfloat>(value);
      if (c.count == 1)
        vgSeti(c.type, value);
      else
        vgSetiv(c.type, c.count, ints);
      // The integer result must be read before the float setter runs, because both write the same
      // parameter.
      VGfloat fromInts[8] = {}, fromFloats[8] = {};
      vgGetfv(c.type, c.count, fromInts);
      vgSetfv(c.type, c.count, floats);
      vgGetfv(c.type, c.count, fromFloats);
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
      // Comparing the two routes alone would miss a case where both wrapped in the same way. The
      // sign and magnitude checks below rule that out.
      for (int i = 0; i < c.count; ++i)
        EXPECT_EQ(fromInts[i], fromFloats[i]) << i;
      // The sign survives: the largest or the most negative number.
      EXPECT_EQ(fromInts[last] > 0, value > 0);
      // The bound is 32767 because that value is itself in the list; the saturated results are at
      // least as large in magnitude.
      EXPECT_GE(fabs(fromInts[last]), 32767.0f);
    }
  }
}

TEST_F(StateTest, LineWidthReadsBackThroughSinglePrecision) {
  // -(256 + 1/65536): its float is -256.0, so the width reads back as -256,
  // while the miter limit, which has no round trip, floors to -257.
  const lvNumber value = lvNumber::FromRaw(-(256 * 65536 + 1));
  // The fields are written directly because the raw value 16777217 is 2^24 + 1, one bit more than
  // a float can hold, so vgSetf could not supply it.
  context->lineWidth = value;
  context->miterLimit = value;
  EXPECT_EQ(vgGeti(VG_STROKE_LINE_WIDTH), -256);
  EXPECT_EQ(vgGeti(VG_STROKE_MITER_LIMIT), -257);
  context->lineWidth = lvNumber::FromRaw(256 * 65536 + 1);
  // The extra 1/65536 is lost in the conversion to float, so even the float read returns exactly
  // 256.
  EXPECT_EQ(vgGetf(VG_STROKE_LINE_WIDTH), 256.0f);
}

TEST_F(StateTest, ReadOnlyLimitsAcceptWritesAndKeepTheirValues) {
  vgSeti(VG_MAX_IMAGE_WIDTH, 5);
  vgSetf(VG_MAX_FLOAT, 1.0f);
  // This value is within the range that VG_PIXEL_LAYOUT accepts, so the unchanged result below
  // comes from the parameter being read-only and not from a refused value.
  vgSeti(VG_SCREEN_LAYOUT, VG_PIXEL_LAYOUT_RGB_VERTICAL);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGeti(VG_MAX_IMAGE_WIDTH), 16384);
  EXPECT_EQ(vgGeti(VG_SCREEN_LAYOUT), VG_PIXEL_LAYOUT_UNKNOWN);
  // The largest float is handed out as its word, whatever the element type.
  EXPECT_EQ(vgGeti(VG_MAX_FLOAT), 2096152002);
  VGint word = 0;
  vgGetiv(VG_MAX_FLOAT, 1, &word);
  EXPECT_EQ(word, 0x7CF0BDC2);
  EXPECT_EQ(vgGetf(VG_MAX_FLOAT), 1.0e37f);
  EXPECT_EQ(vgGetf(VG_MAX_GAUSSIAN_STD_DEVIATION), 128.0f);
  // Unlike the largest float, this limit is converted to an int by value.
  EXPECT_EQ(vgGeti(VG_MAX_GAUSSIAN_STD_DEVIATION), 128);
}

TEST_F(StateTest, ScissorRectsSetClearAndLimit) {
  const VGint six[6] = {1, 2, 3, 4, 5, 6};
  // Rectangles take four values each, so six are refused as a whole and not cut down to one
  // rectangle.
  vgSetiv(VG_SCISSOR_RECTS, 6, six);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGetVectorSize(VG_SCISSOR_RECTS), 0);

  // Coordinates are stored as ints truncated towards zero: 1.9 becomes 1, and -40.7 becomes -40,
  // not -41.
  const VGfloat two[8] = {1.9f, 2.0f, 30.5f, -40.7f, 5, 6, 7, 8};
  vgSetfv(VG_SCISSOR_RECTS, 8, two);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  ASSERT_EQ(vgGetVectorSize(VG_SCISSOR_RECTS), 8);
  VGint back[8];
  vgGetiv(VG_SCISSOR_RECTS, 8, back);
  EXPECT_EQ(std::vector<VGint>(back, back + 8), (std::vector<VGint>{1, 2, 30, -40, 5, 6, 7, 8}));
  VGfloat first[3];
  vgGetfv(VG_SCISSOR_RECTS, 3, first);  // leading elements only
  EXPECT_EQ(std::vector<VGfloat>(first, first + 3), (std::vector<VGfloat>{1, 2, 30}));
  // One more value than is stored is refused. The array has room for eight, so nothing may be
  // written for the ninth.
  vgGetiv(VG_SCISSOR_RECTS, 9, back);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);

  // A count of zero empties the list, and a null pointer is accepted because there is nothing to
  // read.
  vgSetiv(VG_SCISSOR_RECTS, 0, nullptr);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetVectorSize(VG_SCISSOR_RECTS), 0);

  std::vector<VGint> many(2000);
  for (int i = 0; i < 2000; ++i)
    many[i] = i;
  // 2000 values are 500 rectangles. The first 256 are kept, which is 1024 values, and the excess
  // is dropped without an error.
  vgSetiv(VG_SCISSOR_RECTS, 2000, many.data());
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  ASSERT_EQ(vgGetVectorSize(VG_SCISSOR_RECTS), 1024);
  std::vector<VGint> kept(1024);
  vgGetiv(VG_SCISSOR_RECTS, 1024, kept.data());
  EXPECT_EQ(kept, std::vector<VGint>(many.begin(), many.begin() + 1024));
}

TEST_F(StateTest, DashPatternKeepsOddCountsAndTheFirst256) {
  const VGfloat three[3] = {1, 2, 3};
  // An odd count is stored as it is, not cut to the pair (1, 2).
  vgSetfv(VG_STROKE_DASH_PATTERN, 3, three);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  ASSERT_EQ(vgGetVectorSize(VG_STROKE_DASH_PATTERN), 3);
  VGint back[3];
  vgGetiv(VG_STROKE_DASH_PATTERN, 3, back);
  EXPECT_EQ(std::vector<VGint>(back, back + 3), (std::vector<VGint>{1, 2, 3}));
  vgGetiv(VG_STROKE_DASH_PATTERN, 4, back);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);

  std::vector<VGfloat> many(300);
  // Steps of 0.5 are exact at a resolution of 1/65536, so the kept values can be compared for
  // equality. The last one kept is 0.5 * 255 = 127.5.
  for (int i = 0; i < 300; ++i)
    many[i] = 0.5f * i;
  // Entries beyond the 256 that VG_MAX_DASH_COUNT reports are dropped without an error.
  vgSetfv(VG_STROKE_DASH_PATTERN, 300, many.data());
  ASSERT_EQ(vgGetVectorSize(VG_STROKE_DASH_PATTERN), 256);
  std::vector<VGfloat> kept(256);
  vgGetfv(VG_STROKE_DASH_PATTERN, 256, kept.data());
  EXPECT_EQ(kept, std::vector<VGfloat>(many.begin(), many.begin() + 256));

  vgSetfv(VG_STROKE_DASH_PATTERN, 0, nullptr);
  EXPECT_EQ(vgGetVectorSize(VG_STROKE_DASH_PATTERN), 0);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(StateTest, ColorParametersKeepTheCallersWords) {
  for (VGParamType type : {VG_TILE_FILL_COLOR, VG_CLEAR_COLOR}) {
    SCOPED_TRACE(::testing::Message() << "type 0x" << std::hex << type);
    // The first two components lie outside 0 to 1 on purpose, so clamping on either the set or the
    // get would show.
    const VGfloat color[4] = {2.0f, -1.0f, 0.5f, 1.0f};
    vgSetfv(type, 4, color);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    VGfloat back[4];
    vgGetfv(type, 4, back);
    EXPECT_EQ(std::vector<VGfloat>(back, back + 4), std::vector<VGfloat>(color, color + 4));
    VGint bits[4];
    vgGetiv(type, 4, bits);
    // An integer read after a float set returns the float's bits, not a converted number: 1.0f
    // comes back as 0x3F800000.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(bits[i], BitsOf(color[i]));
    // Fewer than four components may be read; the sevens in the last two places must then stay as
    // they are.
    VGfloat two[4] = {7, 7, 7, 7};
    vgGetfv(type, 2, two);
    EXPECT_EQ(std::vector<VGfloat>(two, two + 4), (std::vector<VGfloat>{2.0f, -1.0f, 7, 7}));
    vgGetfv(type, 5, back);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
    // Only four values set a colour.
    vgSetfv(type, 3, color);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
    vgGetfv(type, 4, back);
    EXPECT_EQ(back[0], 2.0f);
    // The scalar forms refuse colours.
    vgSeti(type, 1);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
    // The refused read returns 0 and records an error of its own. The setter's error was read just
    // before, so the two are seen separately.
    EXPECT_EQ(vgGeti(type), 0);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  }
  // Drawing uses the colour as numbers, unclamped.
  EXPECT_EQ(context->tileFillColor.r, lvNumber::Two);
  EXPECT_EQ(context->tileFillColor.g, lvNumber::MinusOne);
  EXPECT_EQ(context->tileFillColor.b, lvNumber::Half);
  EXPECT_EQ(context->tileFillColor.a, lvNumber::One);
  // Ints are kept as given and become whole numbers.
  const VGint ints[4] = {1, 0, 3, 1};
  // The integers come back unchanged through vgGetiv, while the colour used for drawing holds 3 as
  // a number in its blue component.
  vgSetiv(VG_CLEAR_COLOR, 4, ints);
  VGint back[4];
  vgGetiv(VG_CLEAR_COLOR, 4, back);
  EXPECT_EQ(std::vector<VGint>(back, back + 4), std::vector<VGint>(ints, ints + 4));
  EXPECT_EQ(context->clearColor.b, lvNumber::Three);
}

// The glyph origin and the colour transform values are vectors too, but they are not in this list:
// a scalar read of them returns their first element, as GlyphOriginAndColorTransformValues checks.
TEST_F(StateTest, ScalarFormsRefuseTheFourVectorParameters) {
  for (VGParamType type :
       {VG_SCISSOR_RECTS, VG_STROKE_DASH_PATTERN, VG_TILE_FILL_COLOR, VG_CLEAR_COLOR}) {
    vgSetf(type, 0.0f);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(vgGetf(type), 0.0f);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  }
}

TEST_F(StateTest, GlyphOriginAndColorTransformValues) {
  const VGfloat origin[2] = {-1.5f, 2.25f};
  vgSetfv(VG_GLYPH_ORIGIN, 2, origin);
  EXPECT_EQ(vgGeti(VG_GLYPH_ORIGIN), -2);  // floor of x
  VGfloat back[8];
  vgGetfv(VG_GLYPH_ORIGIN, 2, back);
  EXPECT_EQ(back[0], -1.5f);
  EXPECT_EQ(back[1], 2.25f);
  // Setting needs exactly two values, so one is refused. Reading allows up to two, so three are
  // refused below.
  vgSetfv(VG_GLYPH_ORIGIN, 1, origin);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgGetfv(VG_GLYPH_ORIGIN, 3, back);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);

  // The scales and biases go beyond the usual colour range, down to -200, and must come back
  // unclamped. Each is exact in 1/65536 units, so equality is the right comparison.
  const VGfloat values[8] = {2.5f, -1, 0, 1, 0.5f, -0.5f, 3, -200};
  vgSetfv(VG_COLOR_TRANSFORM_VALUES, 7, values);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgSetfv(VG_COLOR_TRANSFORM_VALUES, 8, values);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgGetfv(VG_COLOR_TRANSFORM_VALUES, 8, back);
  EXPECT_EQ(std::vector<VGfloat>(back, back + 8), std::vector<VGfloat>(values, values + 8));
  EXPECT_EQ(vgGeti(VG_COLOR_TRANSFORM_VALUES), 2);  // floor of the first value
  vgGetfv(VG_COLOR_TRANSFORM_VALUES, 9, back);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
}

TEST_F(StateTest, ScalarCountRules) {
  // A scalar needs exactly one value to be set and at most one to be read.
  const VGint two[2] = {VG_NON_ZERO, VG_NON_ZERO};
  vgSetiv(VG_FILL_RULE, 2, two);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  // Zero values with a null pointer clear a variable-length vector, but a scalar has no empty
  // state, so the same call is an error here.
  vgSetiv(VG_FILL_RULE, 0, nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  // The refused call offered VG_NON_ZERO, so still reading the default shows that the first of the
  // two values was not applied.
  EXPECT_EQ(vgGeti(VG_FILL_RULE), VG_EVEN_ODD);
  VGint out[2];
  vgGetiv(VG_FILL_RULE, 2, out);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgSetiv(VG_FILL_RULE, 1, two);
  EXPECT_EQ(vgGeti(VG_FILL_RULE), VG_NON_ZERO);
}

TEST_F(StateTest, ArrayArgumentChecks) {
  alignas(4) unsigned char buffer[64] = {};
  // The buffer starts on a multiple of four, so one byte further on is misaligned for both VGint
  // and VGfloat.
  VGint* odd = reinterpret_cast<VGint*>(buffer + 1);
  const VGint value = VG_NON_ZERO;
  struct Case {
    const char* name;
    // The lambdas capture nothing, which lets them convert to this plain function pointer; the two
    // pointers they need are passed in.
    void (*call)(VGint* odd, const VGint* value);
  };
  const Case cases[] = {
      {"set negative count", [](VGint*, const VGint* v) { vgSetiv(VG_FILL_RULE, -1, v); }},
      {"set NULL values", [](VGint*, const VGint*) { vgSetiv(VG_FILL_RULE, 1, nullptr); }},
      {"set misaligned", [](VGint* o, const VGint*) { vgSetiv(VG_FILL_RULE, 1, o); }},
      {"setf misaligned",
       [](VGint* o, const VGint*) { vgSetfv(VG_FILL_RULE, 1, reinterpret_cast<VGfloat*>(o)); }},
      {"get zero count", [](VGint* o, const VGint*) { vgGetiv(VG_FILL_RULE, 0, o - 0); }},
      {"get NULL values", [](VGint*, const VGint*) { vgGetiv(VG_FILL_RULE, 1, nullptr); }},
      {"get misaligned", [](VGint* o, const VGint*) { vgGetiv(VG_FILL_RULE, 1, o); }},
      {"getf misaligned",
       [](VGint* o, const VGint*) { vgGetfv(VG_FILL_RULE, 1, reinterpret_cast<VGfloat*>(o)); }},
      {"unknown type set",
       [](VGint*, const VGint* v) { vgSetiv(static_cast<VGParamType>(0x1107), 1, v); }},
      {"unknown type get", [](VGint*, const VGint*) { vgGeti(static_cast<VGParamType>(0x1117)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(odd, &value);
    // Reading the error also clears it. Without that, an error from one case would hide a later
    // case that recorded none.
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  }
  EXPECT_EQ(vgGeti(VG_FILL_RULE), VG_EVEN_ODD);
  for (unsigned char b : buffer)
    EXPECT_EQ(b, 0);  // nothing was written through a refused pointer
  // An unknown type gives size 0, the same as an empty vector, so the error is what distinguishes
  // them.
  EXPECT_EQ(vgGetVectorSize(static_cast<VGParamType>(0x1123)), 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
}

TEST_F(StateTest, TheFirstErrorWinsUntilRead) {
  // Records an error that the setters below do not produce, so the value read back shows which one
  // was kept.
  lvSetError(context, VG_BAD_HANDLE_ERROR);
  vgSeti(VG_FILL_RULE, 0);  // would be an illegal argument
  vgSetiv(VG_FILL_RULE, -1, nullptr);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  // The same rule in the other direction: the setter's error comes first and the one recorded
  // through lvSetError is dropped, so both share one slot.
  vgSeti(VG_FILL_RULE, 0);
  lvSetError(context, VG_PATH_CAPABILITY_ERROR);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST(StateWithoutContext, RecordsNothingAndReturnsNeutralValues) {
  // There is no fixture here, so the test creates the context, switches it in and out, and deletes
  // it itself.
  VGContext* ctx = VGContext::Create(nullptr);
  ASSERT_NE(ctx, nullptr);
  lvMakeContextCurrent(ctx);
  vgSeti(VG_STROKE_CAP_STYLE, VG_CAP_ROUND);
  vgSeti(VG_FILL_RULE, 0);  // pending in ctx
  lvMakeContextCurrent(nullptr);

  // The illegal argument error pending in ctx must not be reported while no context is current.
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
  // If this write reached ctx, the cap style read at the end would be square instead of round.
  vgSeti(VG_STROKE_CAP_STYLE, VG_CAP_SQUARE);
  vgSeti(VG_IMAGE_QUALITY, 99);
  VGint values[4] = {5, 5, 5, 5};
  vgGetiv(VG_STROKE_CAP_STYLE, 1, values);
  // The output array is left untouched, whereas the scalar getters below return zero.
  EXPECT_EQ(values[0], 5);
  EXPECT_EQ(vgGeti(VG_STROKE_CAP_STYLE), 0);
  EXPECT_EQ(vgGetf(VG_MAX_FLOAT), 0.0f);
  EXPECT_EQ(vgGetVectorSize(VG_COLOR_TRANSFORM_VALUES), 0);

  lvMakeContextCurrent(ctx);
  EXPECT_EQ(vgGeti(VG_STROKE_CAP_STYLE), VG_CAP_ROUND);
  // Exactly the error recorded before the switch is still there, and the next read finds none, so
  // the calls made without a context left ctx alone.
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  // The context is released as current before it is deleted, so that later tests do not start with
  // a pointer to a destroyed object.
  lvMakeContextCurrent(nullptr);
  delete ctx;
}

}  // namespace
