// The object parameter family: read-only image and path parameters, the
// paint's writable parameters with their raw words and the effective colour
// ramp built from the stops, the texture kept or dropped, and the errors.
#include <VG/openvg.h>
#include <gtest/gtest.h>
#include <string.h>
#include <wincore/testhooks.h>

#include <vector>

#include "lvapiframe.h"
#include "lvcontext.h"
#include "lvdrawable.h"
#include "lvpaint.h"
#include "lvpixelformat.h"
#include "lvtestsupport.h"

namespace {

// Gives each test a context of its own, current on the thread, and one paint created in it. The
// tests go in through the vg calls and then look at the paint object itself, because the effective
// ramp, the clamped draw colour and the fixed-point geometry cannot be read back through those
// calls.
class ParamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = VGContext::Create(nullptr);
    // A fatal failure here makes googletest skip the test body but still run TearDown, so both
    // members need the harmless initial values they are declared with.
    ASSERT_NE(context, nullptr);
    lvMakeContextCurrent(context);
    paint = vgCreatePaint();
    ASSERT_NE(paint, VG_INVALID_HANDLE);
  }
  void TearDown() override {
    // The context is taken off the thread before it is deleted, so the current context never
    // points at freed memory.
    lvMakeContextCurrent(nullptr);
    delete context;
  }
  // A paint handle is the address of its lvPaint, so the cast is the whole lookup. Nothing is
  // checked, so the handle must be that of a live paint.
  lvPaint* Paint() const { return reinterpret_cast<lvPaint*>(paint); }

  VGContext* context = nullptr;
  VGPaint paint = VG_INVALID_HANDLE;
};

// The bit pattern of a float as an int, for parameters whose int getter returns the stored word
// rather than a converted value. For example, 1.5f gives 0x3FC00000, not 1. The memcpy avoids
// reading a float through an int pointer, which is undefined.
VGint BitsOf(float f) {
  VGint bits;
  memcpy(&bits, &f, 4);
  return bits;
}

// An lvNumber holds sixteen fraction bits, so raw 0x8000 is 0.5 and raw 0x7FFFFFFF is just under
// 32768. A double holds every such value exactly, so the conversion adds no error of its own.
double D(lvNumber n) {
  return n.Raw() / 65536.0;
}

// One ramp stop, with its fields in the order of the five values that VG_PAINT_COLOR_RAMP_STOPS
// takes for each stop. The brace lists in the tests depend on this order.
struct Stop {
  double offset, r, g, b, a;
};

// Turns the paint's fixed-point stops into doubles, so that the kept stops and the effective ramp
// can both be compared with plain tables by StopsNear.
std::vector<Stop> StopsOf(const lvArray2<lvGradientStop>& stops) {
  std::vector<Stop> out;
  for (int i = 0; i < stops.Size(); ++i) {
    const lvColor& c = stops[i].color;
    out.push_back({D(stops[i].offset), D(c.r), D(c.g), D(c.b), D(c.a)});
  }
  return out;
}

::testing::AssertionResult StopsNear(const std::vector<Stop>& actual,
                                     const std::vector<Stop>& expected) {
  // The sizes must agree before the loop, which indexes both vectors by the size of actual.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << actual.size() << " stops, expected " << expected.size();
  for (size_t i = 0; i < actual.size(); ++i) {
    const double a[5] = {actual[i].offset, actual[i].r, actual[i].g, actual[i].b, actual[i].a};
    const double e[5] = {expected[i].offset, expected[i].r, expected[i].g, expected[i].b,
                         expected[i].a};
    for (int k = 0; k < 5; ++k) {
      // The tolerance is about 6.5 steps of 1/65536, enough for rounding a decimal such as 0.2 to
      // a fixed-point number. Written as a negated range test, it also fails for a NaN.
      if (!(a[k] > e[k] - 1e-4 && a[k] < e[k] + 1e-4))
        return ::testing::AssertionFailure()
               << "stop " << i << " value " << k << " is " << a[k] << ", expected " << e[k];
    }
  }
  return ::testing::AssertionSuccess();
}

// Lays the stops end to end as the setter wants them, five floats each, so two stops become ten
// values.
std::vector<VGfloat> Flatten(const std::vector<Stop>& stops) {
  std::vector<VGfloat> out;
  for (const Stop& s : stops)
    out.insert(out.end(),
               {static_cast<VGfloat>(s.offset), static_cast<VGfloat>(s.r),
                static_cast<VGfloat>(s.g), static_cast<VGfloat>(s.b), static_cast<VGfloat>(s.a)});
  return out;
}

// The count passed is in floats, not stops. An empty list passes a count of 0, with a data pointer
// that may then be null.
void SetStops(VGPaint paint, const std::vector<Stop>& stops) {
  const std::vector<VGfloat> values = Flatten(stops);
  vgSetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, static_cast<VGint>(values.size()),
                   values.data());
}

// The offset of 0 is only a placeholder in these two colours; At gives them their place.
const Stop kRed = {0, 1, 0, 0, 1};
const Stop kBlue = {0, 0, 0, 1, 1};
// Takes the stop by value, so the shared constants stay unchanged.
Stop At(double offset, Stop colour) {
  colour.offset = offset;
  return colour;
}
// Opaque black to opaque white, the ramp expected whenever the given stops yield none of their
// own.
const std::vector<Stop> kDefaultRamp = {{0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}};

// Checks both lists that a paint keeps: the stops as the caller gave them, and the ramp built from
// them. The ramp leaves out stops outside 0 to 1, clamps colours, and repeats the first and last
// colour at 0 and 1 where no stop lies there. Red at 0.5 alone becomes red at 0, 0.5 and 1.
TEST_F(ParamTest, ColorRampIsPaddedFromTheStopsInsideTheUnitRange) {
  struct Case {
    const char* what;
    std::vector<Stop> given;
    std::vector<Stop> ramp;
  };
  const Case cases[] = {
      {"one stop", {At(0.5, kRed)}, {At(0, kRed), At(0.5, kRed), At(1, kRed)}},
      {"two stops",
       {At(0.2, kRed), At(0.8, kBlue)},
       {At(0, kRed), At(0.2, kRed), At(0.8, kBlue), At(1, kBlue)}},
      {"from 0 to 1", {At(0, kRed), At(1, kBlue)}, {At(0, kRed), At(1, kBlue)}},
      {"out of order", {At(0.8, kRed), At(0.2, kBlue)}, kDefaultRamp},
      {"none inside", {At(-0.5, kRed), At(1.5, kBlue)}, kDefaultRamp},
      {"outside ones skipped",
       {At(-0.5, kBlue), At(0.5, kRed), At(1.5, kBlue)},
       {At(0, kRed), At(0.5, kRed), At(1, kRed)}},
      {"unclamped colour",
       {{0.5, 2, -1, 0.5, 1}},
       {{0, 1, 0, 0.5, 1}, {0.5, 1, 0, 0.5, 1}, {1, 1, 0, 0.5, 1}}},
      {"no stops", {}, kDefaultRamp},
  };
  // All cases share one paint, so each also shows that a new set replaces the previous stops
  // entirely. Stops that are out of order, or all outside the range, select the default ramp
  // without raising an error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStops(paint, c.given);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_TRUE(StopsNear(StopsOf(Paint()->ramp), c.ramp));
    // The stops are kept as given, unclamped, outside ones included.
    EXPECT_TRUE(StopsNear(StopsOf(Paint()->stops), c.given));
    // The size counts values of the kept stops, not of the ramp: the case with one stop inside and
    // two outside reports 15.
    EXPECT_EQ(vgGetParameterVectorSize(paint, VG_PAINT_COLOR_RAMP_STOPS),
              static_cast<VGint>(5 * c.given.size()));
  }
}

// The stops are set twice so that the getters are seen to follow the latest set.
TEST_F(ParamTest, StopsReadBackAsTheirWordsOrAsFlooredInts) {
  SetStops(paint, {At(0.25, kRed), At(0.75, kBlue)});
  // 0.1 and 0.9 have no exact fixed-point form, so the bitwise comparison below passes only if the
  // floats themselves are returned rather than rebuilt from the paint's numbers.
  const std::vector<VGfloat> second = Flatten({{0.1, 2.5, -0.5, 0.5, 1}, At(0.9, kBlue)});
  vgSetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, 10, second.data());
  VGfloat words[10];
  vgGetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, 10, words);
  EXPECT_EQ(memcmp(words, second.data(), sizeof(words)), 0);
  VGint ints[10];
  vgGetParameteriv(paint, VG_PAINT_COLOR_RAMP_STOPS, 10, ints);
  // Each value is rounded down, not towards zero: -0.5 reads as -1 where truncation would give 0,
  // while 2.5 gives 2 and 0.9 gives 0.
  const VGint floors[10] = {0, 2, -1, 0, 1, 0, 0, 0, 1, 1};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(ints[i], floors[i]) << "value " << i;
  // A prefix may be read; more values than the stops hold may not.
  VGfloat first[3] = {};
  vgGetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, 3, first);
  EXPECT_EQ(memcmp(first, second.data(), sizeof(first)), 0);
  VGfloat tooMany[11];
  // Two stops hold ten values, so asking for eleven is an error, unlike the prefix of three above.
  vgGetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, 11, tooMany);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
}

TEST_F(ParamTest, AtMostTheFirst256StopsAreTaken) {
  std::vector<Stop> many;
  // Offsets rise by 1/255, so the first 256 stops exactly cover 0 to 1 and the 44 after them lie
  // past 1. The surplus is dropped without an error.
  for (int i = 0; i < 300; ++i)
    many.push_back(At(i / 255.0, i % 2 ? kRed : kBlue));  // the 256th at 1
  SetStops(paint, many);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetParameterVectorSize(paint, VG_PAINT_COLOR_RAMP_STOPS), 5 * 256);
  ASSERT_EQ(Paint()->stops.Size(), 256);
  EXPECT_TRUE(
      StopsNear(StopsOf(Paint()->stops), std::vector<Stop>(many.begin(), many.begin() + 256)));
  // Not a whole number of stops.
  const VGfloat seven[7] = {0, 1, 1, 1, 1, 0.5f, 0};
  // Seven values are one stop and two left over. The whole call is refused, so the 256 stops set
  // before must still be there.
  vgSetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, 7, seven);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(Paint()->stops.Size(), 256);
}

// 256 stops strictly inside (0, 1) are valid: the ramp takes all of them
// padded by a stop at 0 and one at 1, 258 in all, without a consistency check.
TEST_F(ParamTest, TheMostStopsInsideTheUnitRangePadToTheFullRamp) {
  lvtest::CheckWatcher watch;
  // The two counts pad to 257 and 258 stops, the last step up to the full ramp and the full ramp
  // itself.
  for (int count : {255, 256}) {
    SCOPED_TRACE(count);
    std::vector<Stop> inside;
    // Dividing by count + 1 keeps both ends strictly inside the range: with 256 stops the offsets
    // run from 1/257 to 256/257, so padding is needed on both sides.
    for (int i = 0; i < count; ++i)
      inside.push_back(At((i + 1) / (count + 1.0), i % 2 ? kRed : kBlue));
    SetStops(paint, inside);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    std::vector<Stop> ramp = inside;
    ramp.insert(ramp.begin(), At(0, inside.front()));
    ramp.push_back(At(1, inside.back()));
    EXPECT_TRUE(StopsNear(StopsOf(Paint()->ramp), ramp));
    EXPECT_EQ(vgGetParameterVectorSize(paint, VG_PAINT_COLOR_RAMP_STOPS), 5 * count);
  }
  // The watcher was made before the loop, so this covers both counts.
  EXPECT_FALSE(watch.Failed()) << watch.Text();
}

// Setting stops that cannot be held reports VG_OUT_OF_MEMORY_ERROR and keeps
// the stops, their words and the ramp set before; the getter then reads them.
TEST_F(ParamTest, StopsThatCannotBeHeldKeepTheOldOnes) {
  const std::vector<Stop> old = {At(0.25, kRed), At(0.75, kBlue)};
  const std::vector<Stop> ramp = {At(0, kRed), At(0.25, kRed), At(0.75, kBlue), At(1, kBlue)};
  const std::vector<VGfloat> oldWords = Flatten(old);
  std::vector<Stop> many;
  for (int i = 0; i < 40; ++i)
    many.push_back(At(i / 40.0, kBlue));
  int failures = 0;
  // Each round moves the injected failure to a later allocation, so the set is interrupted at
  // different points and must leave the old state whole at each of them.
  for (long n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    // An earlier round may have stored the 40 stops, so the old ones are put back while allocation
    // still works.
    SetStops(paint, old);
    ASSERT_EQ(vgGetError(), VG_NO_ERROR);
    wcFailAllocationsAfter(n);
    SetStops(paint, many);
    // Failures are switched off again before anything is examined, which confines them to the one
    // SetStops call.
    wcFailAllocationsAfter(-1);
    // Reading the error also resets it, so it is kept in a variable for the two checks that need
    // it.
    const VGErrorCode error = vgGetError();
    // When the failure point lies beyond what the call allocates, the set succeeds, and then all
    // 40 stops must have been taken, 200 values.
    if (error != VG_OUT_OF_MEMORY_ERROR) {
      EXPECT_EQ(error, VG_NO_ERROR);
      EXPECT_EQ(vgGetParameterVectorSize(paint, VG_PAINT_COLOR_RAMP_STOPS), 5 * 40);
      continue;
    }
    ++failures;
    EXPECT_TRUE(StopsNear(StopsOf(Paint()->ramp), ramp));
    EXPECT_TRUE(StopsNear(StopsOf(Paint()->stops), old));
    ASSERT_EQ(vgGetParameterVectorSize(paint, VG_PAINT_COLOR_RAMP_STOPS), 10);
    VGfloat words[10] = {};
    vgGetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, 10, words);
    EXPECT_EQ(std::vector<VGfloat>(words, words + 10), oldWords);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  }
  // Without this the test would also pass if no round had run out of memory, and the checks above
  // had never been reached.
  EXPECT_GT(failures, 0);
}

// Ints outside the number range saturate in the paint's numbers as the same
// values given as floats do.
TEST_F(ParamTest, PaintIntsOutsideTheNumberRangeSaturate) {
  // The number range is -32768 to just under 32768, so 40000 and -40000 fall outside it at either
  // end.
  const VGint linear[4] = {0, 0, 40000, -40000};
  vgSetParameteriv(paint, VG_PAINT_LINEAR_GRADIENT, 4, linear);
  // A copy, not a reference, because the float set below writes the same member and would make the
  // comparison meaningless.
  const lvVector2 end = Paint()->linearEnd;
  const VGfloat linearF[4] = {0, 0, 40000, -40000};
  vgSetParameterfv(paint, VG_PAINT_LINEAR_GRADIENT, 4, linearF);
  EXPECT_EQ(end, Paint()->linearEnd);
  // The saturated value is the largest number, a fraction above 32767, which a wrapped 40000
  // (-25536) could not pass for.
  EXPECT_GT(D(end.x), 32767);
  EXPECT_LE(D(end.y), -32768);
  const VGint radial[5] = {0, 0, 0, 0, 99999};
  vgSetParameteriv(paint, VG_PAINT_RADIAL_GRADIENT, 5, radial);
  EXPECT_GT(D(Paint()->radialRadius), 32767);
  // The stops' int form floors the kept numbers: 32767, not 40000 wrapped.
  const VGint stop[5] = {0, 40000, -40000, 0, 1};
  vgSetParameteriv(paint, VG_PAINT_COLOR_RAMP_STOPS, 5, stop);
  VGint back[5] = {};
  vgGetParameteriv(paint, VG_PAINT_COLOR_RAMP_STOPS, 5, back);
  EXPECT_EQ(std::vector<VGint>(back, back + 5), (std::vector<VGint>{0, 32767, -32768, 0, 1}));
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// A colour is kept in two forms: the four floats as given, which the getters read, and drawColor,
// which is clamped and premultiplied. Clamping must come first: red 2 becomes 1 and then 0.5 at
// alpha 0.5, where multiplying first would give 1.
TEST_F(ParamTest, PaintColourKeepsTheCallersWordsAndDrawsClampedAndPremultiplied) {
  const VGfloat colour[4] = {2, -1, 0.5f, 0.5f};
  vgSetParameterfv(paint, VG_PAINT_COLOR, 4, colour);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  VGfloat words[4];
  vgGetParameterfv(paint, VG_PAINT_COLOR, 4, words);
  EXPECT_EQ(memcmp(words, colour, sizeof(words)), 0);
  VGint ints[4];
  vgGetParameteriv(paint, VG_PAINT_COLOR, 4, ints);
  EXPECT_EQ(std::vector<VGint>(ints, ints + 4), (std::vector<VGint>{2, -1, 0, 0}));
  // Clamped to (1, 0, 0.5, 0.5), then premultiplied by its alpha.
  const lvColor& draw = Paint()->drawColor;
  EXPECT_NEAR(D(draw.r), 0.5, 1e-4);
  EXPECT_NEAR(D(draw.g), 0, 1e-4);
  EXPECT_NEAR(D(draw.b), 0.25, 1e-4);
  EXPECT_NEAR(D(draw.a), 0.5, 1e-4);
  // The colour has no scalar form, and needs all four values.
  EXPECT_EQ(vgGetParameteri(paint, VG_PAINT_COLOR), 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgSetParameterfv(paint, VG_PAINT_COLOR, 3, colour);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
}

// vgSetColor and the colour parameter are one value: whichever was set last
// reads back, the packed channels as the floats they stand for.
TEST_F(ParamTest, ColourSetPackedReadsBackThroughTheParameter) {
  const VGfloat words[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  // Floats are set first so that the packed set has older words to replace; if they survived, the
  // getter would return 0.25 and not 128/255.
  vgSetParameterfv(paint, VG_PAINT_COLOR, 4, words);
  vgSetColor(paint, 0x80402010);
  VGfloat back[4] = {};
  vgGetParameterfv(paint, VG_PAINT_COLOR, 4, back);
  // Red is the top byte, 0x80 or 128, and alpha the lowest, 0x10 or 16. The channels read back
  // without being multiplied by that small alpha.
  EXPECT_FLOAT_EQ(back[0], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(back[1], 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(back[2], 32.0f / 255.0f);
  EXPECT_FLOAT_EQ(back[3], 16.0f / 255.0f);
  EXPECT_EQ(vgGetColor(paint), 0x80402010u);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// Unlike colours and stops, which are floored, gradient geometry comes back through the int getter
// as the bits of the floats that were set.
TEST_F(ParamTest, GradientGeometryReadsBackAsTheWordsSetForEitherElementType) {
  const VGfloat linear[4] = {1.5f, -2, 30, 4.25f};
  vgSetParameterfv(paint, VG_PAINT_LINEAR_GRADIENT, 4, linear);
  const VGfloat radial[5] = {3, 4, 5.5f, 6, 0.125f};
  vgSetParameterfv(paint, VG_PAINT_RADIAL_GRADIENT, 5, radial);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  VGint ints[5];
  vgGetParameteriv(paint, VG_PAINT_LINEAR_GRADIENT, 4, ints);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(ints[i], BitsOf(linear[i])) << "linear " << i;
  vgGetParameteriv(paint, VG_PAINT_RADIAL_GRADIENT, 5, ints);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ints[i], BitsOf(radial[i])) << "radial " << i;
  // The end point is the second pair of the four linear values and the radius the last of the five
  // radial ones.
  EXPECT_NEAR(D(Paint()->linearEnd.x), 30, 1e-4);
  EXPECT_NEAR(D(Paint()->radialRadius), 0.125, 1e-4);
  EXPECT_EQ(vgGetParameterVectorSize(paint, VG_PAINT_LINEAR_GRADIENT), 4);
  EXPECT_EQ(vgGetParameterVectorSize(paint, VG_PAINT_RADIAL_GRADIENT), 5);
  // The count must match the parameter exactly; four values do not partly update a radial
  // gradient.
  vgSetParameterfv(paint, VG_PAINT_RADIAL_GRADIENT, 4, radial);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
}

TEST_F(ParamTest, EnumeratedPaintParametersTakeOnlyTheirValues) {
  struct Case {
    VGint type, valid, invalid, defaultValue;
  };
  const Case cases[] = {
      {VG_PAINT_TYPE, VG_PAINT_TYPE_PATTERN, 0x1B04, VG_PAINT_TYPE_COLOR},
      {VG_PAINT_COLOR_RAMP_SPREAD_MODE, VG_COLOR_RAMP_SPREAD_REFLECT, 0x1C03,
       VG_COLOR_RAMP_SPREAD_PAD},
      {VG_PAINT_PATTERN_TILING_MODE, VG_TILE_REFLECT, 0x1CFF, VG_TILE_FILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.type);
    // A new paint holds the default, which makes the read after the refused set below proof that
    // nothing was changed.
    EXPECT_EQ(vgGetParameteri(paint, c.type), c.defaultValue);
    vgSetParameteri(paint, c.type, c.invalid);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(vgGetParameteri(paint, c.type), c.defaultValue);
    // Setting through the float call shows that an enumerated value is accepted in either element
    // type; numbers this small convert to float and back exactly.
    vgSetParameterf(paint, c.type, static_cast<VGfloat>(c.valid));
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_EQ(vgGetParameteri(paint, c.type), c.valid);
    EXPECT_EQ(vgGetParameterf(paint, c.type), static_cast<VGfloat>(c.valid));
    EXPECT_EQ(vgGetParameterVectorSize(paint, c.type), 1);
    // Both values are valid on their own, so only the count of two can be what is refused.
    const VGint two[2] = {c.valid, c.valid};
    vgSetParameteriv(paint, c.type, 2, two);
    EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  }
  // This parameter is a boolean: any non-zero value is taken without an error and reads back as 1.
  vgSetParameteri(paint, VG_PAINT_COLOR_RAMP_PREMULTIPLIED, 5);
  EXPECT_EQ(vgGetParameteri(paint, VG_PAINT_COLOR_RAMP_PREMULTIPLIED), 1);
  vgSetParameteri(paint, VG_PAINT_COLOR_RAMP_PREMULTIPLIED, 0);
  EXPECT_EQ(vgGetParameteri(paint, VG_PAINT_COLOR_RAMP_PREMULTIPLIED), 0);
  vgSetParameteri(paint, 0x1A08, 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGetParameterVectorSize(paint, 0x1A08), 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
}

TEST_F(ParamTest, TheCachedTextureIsDroppedOnlyWhenWhatItShowsChanges) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table may not capture anything.
    void (*set)(VGPaint paint);
    bool drops;
  };
  // Static so that the lambda below can use the array without capturing it.
  static const VGfloat linear[4] = {0, 0, 1, 0};  // the default geometry
  const Case cases[] = {
      {"same linear gradient",
       [](VGPaint p) { vgSetParameterfv(p, VG_PAINT_LINEAR_GRADIENT, 4, linear); }, false},
      {"other linear gradient",
       [](VGPaint p) {
         const VGfloat other[4] = {0, 0, 2, 0};
         vgSetParameterfv(p, VG_PAINT_LINEAR_GRADIENT, 4, other);
       },
       true},
      {"same type", [](VGPaint p) { vgSetParameteri(p, VG_PAINT_TYPE, VG_PAINT_TYPE_COLOR); },
       false},
      {"other type",
       [](VGPaint p) { vgSetParameteri(p, VG_PAINT_TYPE, VG_PAINT_TYPE_LINEAR_GRADIENT); }, true},
      {"colour",
       [](VGPaint p) {
         const VGfloat c[4] = {1, 0, 0, 1};
         vgSetParameterfv(p, VG_PAINT_COLOR, 4, c);
       },
       false},
      {"default stops again", [](VGPaint p) { SetStops(p, kDefaultRamp); }, false},
      {"other stops", [](VGPaint p) { SetStops(p, {At(0.5, kRed)}); }, true},
      {"same premultiplied",
       [](VGPaint p) { vgSetParameteri(p, VG_PAINT_COLOR_RAMP_PREMULTIPLIED, 1); }, false},
      {"other spread",
       [](VGPaint p) {
         vgSetParameteri(p, VG_PAINT_COLOR_RAMP_SPREAD_MODE, VG_COLOR_RAMP_SPREAD_REPEAT);
       },
       true},
      {"same pattern",
       [](VGPaint p) {
         vgPaintPattern(p, reinterpret_cast<VGImage>(reinterpret_cast<lvPaint*>(p)->pattern));
       },
       false},
      {"other pattern",
       [](VGPaint p) {
         vgPaintPattern(p, vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_NONANTIALIASED));
       },
       true},
  };
  lvPaintTextureKey key = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VGPaint p = vgCreatePaint();
    // Stops are set before the texture is attached, because setting other stops would drop it.
    // They also give the case that sets the default stops again an equal list to be compared with.
    SetStops(p, kDefaultRamp);
    lvPaint* object = reinterpret_cast<lvPaint*>(p);
    object->SetTextureCache(7, 2, VG_BLEND_SRC_OVER, key);
    c.set(p);
    // Checked in each case, so that a texture cannot seem to be kept merely because the call was
    // refused.
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    EXPECT_EQ(object->HasTexture(), !c.drops);
    // Cleared while the paint still exists, since the 7 given above is a made-up name that the
    // destroy must not act on.
    object->textureValid = 0;  // no GL texture behind the name
    vgDestroyPaint(p);
  }
}

TEST_F(ParamTest, PathParametersAreReadOnlyAndReadBack) {
  VGPath path = vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_S_16, 2.5f, -1, 0, 0,
                             VG_PATH_CAPABILITY_ALL);
  const VGubyte segments[2] = {VG_MOVE_TO_ABS, VG_LINE_TO_ABS};
  const VGshort coords[4] = {1, 2, 3, 4};
  vgAppendPathData(path, 2, segments, coords);
  // Writing a read-only parameter of the object's own kind is ignored without an error; the reads
  // below must return the values given at creation.
  vgSetParameteri(path, VG_PATH_DATATYPE, VG_PATH_DATATYPE_F);
  vgSetParameterf(path, VG_PATH_SCALE, 9);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetParameteri(path, VG_PATH_FORMAT), VG_PATH_FORMAT_STANDARD);
  EXPECT_EQ(vgGetParameteri(path, VG_PATH_DATATYPE), VG_PATH_DATATYPE_S_16);
  EXPECT_EQ(vgGetParameterf(path, VG_PATH_SCALE), 2.5f);
  EXPECT_EQ(vgGetParameteri(path, VG_PATH_SCALE), 2);  // the floor
  EXPECT_EQ(vgGetParameterf(path, VG_PATH_BIAS), -1.0f);
  EXPECT_EQ(vgGetParameteri(path, VG_PATH_NUM_SEGMENTS), 2);
  VGfloat count = 0;
  // The move and the line take one x, y pair each, which makes four coordinates.
  vgGetParameterfv(path, VG_PATH_NUM_COORDS, 1, &count);
  EXPECT_EQ(count, 4.0f);
  // The path parameters have consecutive values, so the loop visits each of them, and each holds a
  // single value.
  for (VGint type = VG_PATH_FORMAT; type <= VG_PATH_NUM_COORDS; ++type)
    EXPECT_EQ(vgGetParameterVectorSize(path, type), 1);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);

  VGint two[2];
  vgGetParameteriv(path, VG_PATH_NUM_SEGMENTS, 2, two);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  // A paint parameter on a path is an error, in contrast to the path's own read-only parameters,
  // which are silently left alone.
  vgSetParameteri(path, VG_PAINT_TYPE, VG_PAINT_TYPE_COLOR);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGetParameteri(path, VG_PAINT_TYPE), 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgDestroyPath(path);
}

TEST_F(ParamTest, ImageParametersAreReadOnlyAndReadBack) {
  VGImage image = vgCreateImage(VG_lRGBA_8888, 7, 3, VG_IMAGE_QUALITY_NONANTIALIASED);
  ASSERT_NE(image, VG_INVALID_HANDLE);
  // As with paths, the write is dropped without an error and the width stays 7.
  vgSetParameteri(image, VG_IMAGE_WIDTH, 99);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetParameteri(image, VG_IMAGE_FORMAT), VG_lRGBA_8888);
  EXPECT_EQ(vgGetParameteri(image, VG_IMAGE_WIDTH), 7);
  EXPECT_EQ(vgGetParameterf(image, VG_IMAGE_HEIGHT), 3.0f);
  EXPECT_EQ(vgGetParameterVectorSize(image, VG_IMAGE_HEIGHT), 1);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgSetParameteri(image, VG_PATH_DATATYPE, 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  EXPECT_EQ(vgGetParameterVectorSize(image, 0x1E03), 0);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgDestroyImage(image);
}

// Three kinds of handle must be refused alike: the null one, one whose object has been destroyed,
// and a live mask layer, which is a real object but has no parameters.
TEST_F(ParamTest, HandlesOutsideTheParameterSetsAreBadHandles) {
  VGPath destroyed =
      vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0, VG_PATH_CAPABILITY_ALL);
  vgDestroyPath(destroyed);
  // Mask layers need a draw target with a mask.
  lvDrawable* target =
      lvDrawable::Create(lvPixelFormat::FromChannelBits(5, 6, 5, 0, 0, 16), 8, 8, 1, 8);
  ASSERT_NE(target, nullptr);
  context->SetDrawDrawable(target);
  VGMaskLayer layer = vgCreateMaskLayer(4, 4);
  ASSERT_NE(layer, VG_INVALID_HANDLE);
  for (VGHandle handle : {static_cast<VGHandle>(VG_INVALID_HANDLE), destroyed, layer}) {
    VGint iv[1] = {0};
    VGfloat fv[1] = {0};
    // The error is read after each call, which clears it, so every entry point has to report the
    // bad handle itself. Getters that return a value return 0 as well.
    vgSetParameteri(handle, VG_PAINT_TYPE, VG_PAINT_TYPE_COLOR);
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
    vgSetParameterf(handle, VG_PAINT_TYPE, 0);
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
    vgSetParameteriv(handle, VG_PAINT_TYPE, 1, iv);
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
    vgSetParameterfv(handle, VG_PAINT_TYPE, 1, fv);
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
    EXPECT_EQ(vgGetParameteri(handle, VG_PAINT_TYPE), 0);
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
    EXPECT_EQ(vgGetParameterf(handle, VG_PAINT_TYPE), 0.0f);
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
    vgGetParameteriv(handle, VG_PAINT_TYPE, 1, iv);
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
    vgGetParameterfv(handle, VG_PAINT_TYPE, 1, fv);
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
    EXPECT_EQ(vgGetParameterVectorSize(handle, VG_PAINT_TYPE), 0);
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  }
  vgDestroyMaskLayer(layer);
}

TEST_F(ParamTest, CallerArraysAreCheckedBeforeTheHandle) {
  // The forced alignment makes storage + 1 misaligned for certain, while the pointer still lies
  // inside real memory.
  alignas(4) unsigned char storage[16] = {};
  void* misaligned = storage + 1;
  VGint one[1] = {VG_PAINT_TYPE_COLOR};
  // Both the count and the handle are bad here; getting the argument error rather than the bad
  // handle error is what shows the order of the checks.
  vgSetParameteriv(VG_INVALID_HANDLE, VG_PAINT_TYPE, -1, one);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgSetParameteriv(paint, VG_PAINT_TYPE, 1, nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgSetParameteriv(paint, VG_PAINT_TYPE, 1, static_cast<const VGint*>(misaligned));
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  // A getter needs a count of at least one, whereas the setter for stops accepts 0 as an empty
  // list.
  vgGetParameteriv(VG_INVALID_HANDLE, VG_PAINT_TYPE, 0, one);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgGetParameterfv(paint, VG_PAINT_TYPE, 1, nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgGetParameterfv(paint, VG_PAINT_TYPE, 1, static_cast<VGfloat*>(misaligned));
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  // An empty stop list needs no array.
  vgSetParameterfv(paint, VG_PAINT_COLOR_RAMP_STOPS, 0, nullptr);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// The getters return 0 and the set has no effect, even though the paint itself is still alive.
TEST_F(ParamTest, WithoutAContextNothingIsReadOrRecorded) {
  lvMakeContextCurrent(nullptr);
  vgSetParameteri(paint, VG_PAINT_TYPE, VG_PAINT_TYPE_PATTERN);
  EXPECT_EQ(vgGetParameteri(paint, VG_PAINT_TYPE), 0);
  EXPECT_EQ(vgGetParameterVectorSize(paint, VG_PAINT_COLOR), 0);
  lvMakeContextCurrent(context);
  // The context is current again and holds no error, so the calls made without it left none
  // behind.
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  EXPECT_EQ(vgGetParameteri(paint, VG_PAINT_TYPE), VG_PAINT_TYPE_COLOR);
}

}  // namespace
