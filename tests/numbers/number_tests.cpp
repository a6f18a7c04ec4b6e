// lvNumber: conversions, operators, helpers, constants and the consistency check.
#include <gtest/gtest.h>
#include <math.h>
#include <wincore/testhooks.h>

#include <limits>
#include <string>

#include "lvnumber.h"
#include "lvvecmat.h"

namespace {

// Wraps a raw 16.16 word, in which 0x10000 is 1.0, so that the cases can state inputs and results
// bit for bit.
lvNumber R(int32_t raw) {
  return lvNumber::FromRaw(raw);
}

// The raw word is the value times 65536 with the rest cut off: 0.005 * 65536 = 327.68 gives 0x147.
// FromInt wraps, so 40000 comes out negative, while the float forms saturate. FromFloatNonZero
// lifts a nonzero input that would become 0 to one raw unit of its sign. In the shift forms a
// count of 257 acts as 1 and 258 as 2, while 32 or 40 shifts every bit out and leaves 0 or the
// sign.
TEST(NumberConversion, DocumentedValues) {
  struct Case {
    const char* what;
    lvNumber got;
    int32_t raw;
  } cases[] = {
      {"FromFloatNonZero(1e-6)", lvNumber::FromFloatNonZero(0.000001f), 1},
      {"FromFloatNonZero(-1e-6)", lvNumber::FromFloatNonZero(-0.000001f), -1},
      {"FromFloatNonZero(-0.0)", lvNumber::FromFloatNonZero(-0.0f), 0},
      {"FromFloatNonZero(2.5)", lvNumber::FromFloatNonZero(2.5f), 0x28000},
      {"FromFloat(1e-6)", lvNumber::FromFloat(0.000001f), 0},
      {"FromFloat(-1.5)", lvNumber::FromFloat(-1.5f), int32_t(0xFFFE8000)},
      {"FromFloat(1.99999)", lvNumber::FromFloat(1.99999f), 0x0001FFFF},
      {"FromDouble(0.005)", lvNumber::FromDouble(0.005), 0x147},
      {"FromDouble(0.7)", lvNumber::FromDouble(0.7), 0xB333},
      {"FromInt(40000)", lvNumber::FromInt(40000), int32_t(0x9C400000)},
      {"FromInt(-3)", lvNumber::FromInt(-3), -3 * 65536},
      {"FromShort(-2)", lvNumber::FromShort(-2), -2 * 65536},
      {"FromShiftLeft(1, 31)", lvNumber::FromShiftLeft(1, 31), INT32_MIN},
      {"FromShiftLeft(1, 32)", lvNumber::FromShiftLeft(1, 32), 0},
      {"FromShiftLeft(1, 257)", lvNumber::FromShiftLeft(1, 257), 2},
      {"FromShiftRight(-8, 40)", lvNumber::FromShiftRight(-8, 40), -1},
      {"FromShiftRight(-8, 258)", lvNumber::FromShiftRight(-8, 258), -2},
      {"MulFloat", R(0x30000).MulFloat(0.5f), 0x18000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got.Raw(), c.raw) << c.what;
  // ToInt rounds down: -0.5 gives -1, where cutting toward zero would give 0.
  EXPECT_EQ(lvNumber::FromRaw(-0x8000).ToInt(), -1);
  EXPECT_EQ(R(0x18000).ToFixed(), 0x18000);
  EXPECT_EQ(R(-0x18000).ToFloat(), -1.5f);
  EXPECT_EQ(R(INT32_MIN).RawWide(), int64_t(INT32_MIN));
}

// Out-of-range floats saturate and NaN gives 0, for every float conversion.
TEST(NumberConversion, SaturatesOutOfRangeAndNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One input with two expectations: fromFloat is a raw word and clips from 32768 upward, while
  // toIntSat is a plain integer with the full 32-bit range. So 40000 clips in the first and passes
  // in the second. 2147483648 is the float nearest to INT32_MAX and already one too large. The 2.9
  // rows show that both conversions cut toward zero.
  struct Case {
    float f;
    int32_t fromFloat;
    int32_t toIntSat;
  } cases[] = {
      {40000.0f, INT32_MAX, 40000},
      {-40000.0f, INT32_MIN, -40000},
      {32768.0f, INT32_MAX, 32768},
      {-32768.0f, INT32_MIN, -32768},
      {inf, INT32_MAX, INT32_MAX},
      {-inf, INT32_MIN, INT32_MIN},
      {nan, 0, 0},
      {3.0e9f, INT32_MAX, INT32_MAX},
      {-3.0e9f, INT32_MIN, INT32_MIN},
      {2147483648.0f, INT32_MAX, INT32_MAX},
      {-2147483648.0f, INT32_MIN, INT32_MIN},
      {2.9f, 0x2E666, 2},
      {-2.9f, -0x2E666, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lvNumber::FromFloat(c.f).Raw(), c.fromFloat) << c.f;
    EXPECT_EQ(lvNumber::FromFloatNonZero(c.f).Raw(), c.fromFloat) << c.f;
    // A float widens to double exactly, so the same expectation holds.
    EXPECT_EQ(lvNumber::FromDouble(c.f).Raw(), c.fromFloat) << c.f;
    EXPECT_EQ(lvFloatToIntSat(c.f), c.toIntSat) << c.f;
  }
  // These magnitudes do not fit a float, so the clipping has to happen on the double itself.
  EXPECT_EQ(lvNumber::FromDouble(1.0e300).Raw(), INT32_MAX);
  EXPECT_EQ(lvNumber::FromDouble(-1.0e300).Raw(), INT32_MIN);
  EXPECT_EQ(lvNumber::FromDouble(std::numeric_limits<double>::quiet_NaN()).Raw(), 0);
}

// Sums and products keep the low 32 bits: 256 * 256 has the raw result 2^32, which leaves 0, while
// 181 * 181 = 32761 still fits. Division by zero does not trap; it yields the low word of the
// dividend shifted left by 16, so raw 0x8000 gives 0x80000000 and raw 1 gives 0x10000. Negate
// saturates, since the smallest value has no positive counterpart.
TEST(NumberArithmetic, DocumentedValues) {
  const lvNumber one = lvNumber::One;
  struct Case {
    const char* what;
    lvNumber got;
    int32_t raw;
  } cases[] = {
      {"Negate(min)", R(INT32_MIN).Negate(), INT32_MAX},
      {"Negate(max)", -R(INT32_MAX), int32_t(0x80000001)},
      {"256 * 256", lvNumber::TwoFiftySix * lvNumber::TwoFiftySix, 0},
      {"181 * 181", lvNumber::FromInt(181) * lvNumber::FromInt(181), 32761 << 16},
      {"One / 0", one / lvNumber::Zero, 0},
      {"0.5 / 0", lvNumber::Half / lvNumber::Zero, INT32_MIN},
      {"Epsilon / 0", lvNumber::Epsilon / lvNumber::Zero, 0x10000},
      {"-7 / 2", lvNumber::FromInt(-7) / lvNumber::Two, -0x38000},
      {"raw -1 / 2", R(-1) / lvNumber::Two, 0},
      {"Floor(-0.5)", R(-0x8000).Floor(), -0x10000},
      {"Ceil(2.25)", R(0x24000).Ceil(), 0x34000},
      {"Ceil(2.0)", lvNumber::Two.Ceil(), 0x20000},
      {"max + epsilon", lvNumber::Max + lvNumber::Epsilon, INT32_MIN},
      {"min - epsilon", lvNumber::Min - lvNumber::Epsilon, INT32_MAX},
      {"One << 2", one << 2, 0x40000},
      {"One >> 17", one >> 17, 0},
      {"-One >> 40", lvNumber::MinusOne >> 40, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got.Raw(), c.raw) << c.what;
  // 182 * 182 = 33124 is the first whole square past the range and wraps to -32412.
  EXPECT_LT(lvNumber::FromInt(182) * lvNumber::FromInt(182), lvNumber::Zero);

  // The compound forms must agree with the plain operators, a zero divisor included. The second
  // run is 3 * 0.5 + 1 - 0.25 = 2.25.
  lvNumber x = lvNumber::Half;
  x /= lvNumber::Zero;
  EXPECT_EQ(x.Raw(), INT32_MIN);
  x = lvNumber::Three;
  x *= lvNumber::Half;
  x += lvNumber::One;
  x -= lvNumber::Quarter;
  EXPECT_EQ(x.Raw(), 0x24000);
}

// Products and quotients against a plain 64-bit computation of the stated rule.
TEST(NumberArithmetic, ProductAndQuotientFollowTheWideRule) {
  // Zero, single raw units, 1.0 with both signs, the extremes and some ordinary words; every
  // ordered pair is tried.
  const int32_t values[] = {0,        1,       -1,     0x10000, -0x10000, 0x7FFFFFFF, INT32_MIN,
                            12345678, -987654, 0x8000, 3,       -3,       0x00B40000};
  for (int32_t a : values) {
    for (int32_t b : values) {
      // The right shift rounds down, so raw -1 times raw 1 gives -1, not 0. The casts below keep
      // the low 32 bits, which is the wrap expected of the operator.
      int64_t product = (int64_t(a) * b) >> 16;
      EXPECT_EQ((R(a) * R(b)).Raw(), int32_t(uint32_t(uint64_t(product)))) << a << " " << b;
      // Zero divisors follow a rule of their own, which the table in the previous test pins down.
      if (b != 0) {
        // Multiplying avoids a left shift of a negative number. This division cuts toward zero,
        // unlike the product, and in 64 bits raw INT32_MIN by raw -1 does not overflow.
        int64_t quotient = (int64_t(a) * 65536) / b;
        EXPECT_EQ((R(a) / R(b)).Raw(), int32_t(uint32_t(uint64_t(quotient)))) << a << " " << b;
      }
    }
  }
}

TEST(NumberComparison, SignedRawWords) {
  // As unsigned words 0x80000000 would exceed 0x7FFFFFFF, so this holds only if the comparison is
  // signed.
  EXPECT_TRUE(lvNumber::Min < lvNumber::Max);
  EXPECT_TRUE(lvNumber::MinusOne <= lvNumber::Zero);
  EXPECT_TRUE(lvNumber::One >= lvNumber::One);
  EXPECT_TRUE(lvNumber::One != lvNumber::Two);
  // A single raw unit beside 1.0 decides the true cases, so the number must not be cut to an
  // integer first: 0x10001 would become 1 and compare equal.
  EXPECT_TRUE(lvNumber::GreaterThanInt(R(0x10001), 1));
  EXPECT_FALSE(lvNumber::GreaterThanInt(lvNumber::One, 1));
  EXPECT_TRUE(lvNumber::LessThanInt(R(0xFFFF), 1));
}

TEST(NumberHelpers, DocumentedValues) {
  EXPECT_EQ(lvSatAdd(0x7FFFFFF0, 0x20), INT32_MAX);
  EXPECT_EQ(lvSatAdd(5, 7), 12);
  // A negative first argument still gives the plain sum.
  EXPECT_EQ(lvSatAdd(-5, 7), 2);
  EXPECT_EQ(lvMin(3, 7), 3);
  EXPECT_EQ(lvMax(3, 7), 7);
  EXPECT_EQ(lvMax64(int64_t(1) << 40, 2), int64_t(1) << 40);
  EXPECT_EQ(lvAbs(-5), 5);
  // The positive counterpart does not fit 32 bits, so the value comes back unchanged and callers
  // can still get a negative result.
  EXPECT_EQ(lvAbs(INT32_MIN), INT32_MIN);
  EXPECT_EQ(lvMinNumber(lvNumber::One, lvNumber::Two), lvNumber::One);
  EXPECT_EQ(lvMaxNumber(lvNumber::One, lvNumber::Two), lvNumber::Two);
  EXPECT_EQ(lvClamp(lvNumber::Five, lvNumber::One, lvNumber::Four), lvNumber::Four);
  EXPECT_EQ(lvClamp(lvNumber::Zero, lvNumber::One, lvNumber::Four), lvNumber::One);
  // Both bounds belong to the range, as this line and the next show.
  EXPECT_EQ(lvClamp(lvNumber::One, lvNumber::One, lvNumber::Four), lvNumber::One);
  EXPECT_EQ(lvClamp(lvNumber::Four, lvNumber::One, lvNumber::Four), lvNumber::Four);
  lvNumber a = lvNumber::One, b = lvNumber::Two;
  lvSwap(a, b);
  EXPECT_EQ(a, lvNumber::Two);
  EXPECT_EQ(b, lvNumber::One);
}

TEST(NumberHelpers, WideAndSaturatingForms) {
  // The wide product is not shifted back, so it carries 32 fraction bits.
  EXPECT_EQ(lvMulWide(lvNumber::Max, lvNumber::Max), int64_t(INT32_MAX) * INT32_MAX);
  // 200 * 200 = 40000 exceeds the range and clips, where operator* would wrap.
  EXPECT_EQ(lvSatMulNumber(lvNumber::FromInt(200), lvNumber::FromInt(200)), lvNumber::Max);
  EXPECT_EQ(lvSatMulNumber(lvNumber::FromInt(-200), lvNumber::FromInt(200)), lvNumber::Min);
  EXPECT_EQ(lvSatMulNumber(lvNumber::Three, lvNumber::Half), lvNumber::OneAndHalf);
  EXPECT_EQ(lvSatAddNumber(lvNumber::Max, lvNumber::One), lvNumber::Max);
  EXPECT_EQ(lvSatSubNumber(lvNumber::Min, lvNumber::One), lvNumber::Min);
  // 300 * 200 / 400 = 150, although 300 * 200 does not fit.
  EXPECT_EQ(lvMulDiv(lvNumber::FromInt(300), lvNumber::FromInt(200), lvNumber::FromInt(400)),
            lvNumber::FromInt(150));
  EXPECT_EQ(lvMulDiv(lvNumber::FromInt(-7), lvNumber::One, lvNumber::Two).Raw(), -0x38000);
  // With a zero divisor the sign of the dividend picks Max, Min or zero. This differs from
  // operator/, which gives 0 for One / Zero.
  EXPECT_EQ(lvMulDiv(lvNumber::One, lvNumber::One, lvNumber::Zero), lvNumber::Max);
  EXPECT_EQ(lvMulDiv(lvNumber::MinusOne, lvNumber::One, lvNumber::Zero), lvNumber::Min);
  EXPECT_EQ(lvMulDiv(lvNumber::Zero, lvNumber::One, lvNumber::Zero), lvNumber::Zero);
  EXPECT_EQ(lvMulDiv(lvNumber::Max, lvNumber::Max, lvNumber::Epsilon), lvNumber::Max);
  EXPECT_EQ(lvSatFromWide(int64_t(1) << 40), lvNumber::Max);
}

TEST(NumberConstants, RawWordsInDeclarationOrder) {
  // Matched by position with the words in raw. A constant added here needs its word at the same
  // place there, and a new count in both the assertion and the loop.
  const lvNumber constants[] = {lvNumber::Pi,
                                lvNumber::TwoPi,
                                lvNumber::HalfPi,
                                lvNumber::QuarterPi,
                                lvNumber::Ln2,
                                lvNumber::MinusOne,
                                lvNumber::Zero,
                                lvNumber::FiveThousandths,
                                lvNumber::Hundredth,
                                lvNumber::LumaBlue,
                                lvNumber::OneOver255,
                                lvNumber::Eighth,
                                lvNumber::LumaRed,
                                lvNumber::Quarter,
                                lvNumber::Half,
                                lvNumber::SevenTenths,
                                lvNumber::LumaGreen,
                                lvNumber::ThreeQuarters,
                                lvNumber::NinetyNineHundredths,
                                lvNumber::One,
                                lvNumber::OneAndHalf,
                                lvNumber::Two,
                                lvNumber::Three,
                                lvNumber::Four,
                                lvNumber::Five,
                                lvNumber::Six,
                                lvNumber::Eight,
                                lvNumber::Nine,
                                lvNumber::Twelve,
                                lvNumber::Twenty,
                                lvNumber::ThirtyTwo,
                                lvNumber::Forty,
                                lvNumber::SixtyFour,
                                lvNumber::Eighty,
                                lvNumber::Ninety,
                                lvNumber::Hundred,
                                lvNumber::OneTwentyEight,
                                lvNumber::OneSixty,
                                lvNumber::OneEighty,
                                lvNumber::TwoFiftyFive,
                                lvNumber::TwoFiftySix,
                                lvNumber::Min,
                                lvNumber::Max,
                                lvNumber::MinWide,
                                lvNumber::MaxWide,
                                lvNumber::Epsilon,
                                lvNumber::YuvLuma,
                                lvNumber::YuvCbBlue,
                                lvNumber::YuvCrGreen,
                                lvNumber::YuvCbGreen,
                                lvNumber::YuvCrRed,
                                lvNumber::Huge};
  // Min and MinWide share one word, as do Max, MaxWide and Huge, so a mix-up among those would not
  // show here.
  const uint32_t raw[] = {0x0003243F, 0x0006487E, 0x0001921F, 0x0000C90F, 0x0000B172, 0xFFFF0000,
                          0x00000000, 0x00000147, 0x0000028F, 0x0000127C, 0x00000101, 0x00002000,
                          0x0000366D, 0x00004000, 0x00008000, 0x0000B333, 0x0000B717, 0x0000C000,
                          0x0000FD70, 0x00010000, 0x00018000, 0x00020000, 0x00030000, 0x00040000,
                          0x00050000, 0x00060000, 0x00080000, 0x00090000, 0x000C0000, 0x00140000,
                          0x00200000, 0x00280000, 0x00400000, 0x00500000, 0x005A0000, 0x00640000,
                          0x00800000, 0x00A00000, 0x00B40000, 0x00FF0000, 0x01000000, 0x80000000,
                          0x7FFFFFFF, 0x80000000, 0x7FFFFFFF, 0x00000001, 0x000129FC, 0x0002049C,
                          0x0000D021, 0x00006419, 0x00019893, 0x7FFFFFFF};
  static_assert(sizeof(constants) / sizeof(constants[0]) == 52, "52 constants");
  for (int k = 0; k < 52; ++k)
    EXPECT_EQ(uint32_t(constants[k].Raw()), raw[k]) << "constant " << k;
  // These two hold the limits of 64 bits, whereas MinWide and MaxWide above hold those of 32.
  EXPECT_EQ(lvNumberMinWide64, INT64_MIN);
  EXPECT_EQ(lvNumberMaxWide64, INT64_MAX);
}

// A failed check writes its line to the debug output, breaks, and carries on.
class DebugCheck : public ::testing::Test {
 protected:
  // Capture is on before the text is cleared, so each test begins with an empty buffer. The break
  // counter is not reset, only remembered, and Breaks reports the difference.
  void SetUp() override {
    wcDebugCapture(TRUE);
    wcDebugClear();
    breaks_ = wcDebugBreakCount();
  }
  // Capture is global to the runtime, so it is switched off for the tests that follow.
  void TearDown() override { wcDebugCapture(FALSE); }
  std::string Captured() const { return wcDebugCaptured(); }
  unsigned long Breaks() const { return wcDebugBreakCount() - breaks_; }
  unsigned long breaks_ = 0;
};

TEST_F(DebugCheck, ClampWithCrossedBoundsReportsAndCarriesOn) {
  // With the low bound 4 above the high bound 1, the low bound wins.
  EXPECT_EQ(lvClamp(lvNumber::Three, lvNumber::Four, lvNumber::One), lvNumber::Four);
  const std::string text = Captured();
  // A backward search from position 0 can match only at the very start, so this tests the prefix.
  EXPECT_EQ(text.rfind("Unknown: DEBUGCHK failed in file ", 0), 0u) << text;
  // The number is where the check stands in lvnumber.h. Moving the check there needs the matching
  // change here, and the same holds for the other reports below.
  EXPECT_NE(text.find("lvnumber.h at line 92 \r\n"), std::string::npos) << text;
  EXPECT_EQ(Breaks(), 1u);
}

TEST_F(DebugCheck, SatAddWithNegativeAddendReports) {
  // 5 + -7 = -2 is less than 5, which the helper takes for an overflow and answers with INT32_MAX.
  EXPECT_EQ(lvSatAdd(5, -7), INT32_MAX);  // the wrapped sum is below a
  EXPECT_NE(Captured().find("at line 129 \r\n"), std::string::npos);
  EXPECT_EQ(Breaks(), 1u);
}

// Each check reports under its own line and the call still returns a value.
TEST_F(DebugCheck, MisusedHelpersReportTheirLines) {
  lvMatrix3 projective;
  // Turns the bottom row from 0 0 1 into 1 0 1, so that the two transform helpers get a matrix
  // that is not affine.
  projective[2][0] = lvNumber::One;
  const lvMatrix3& constant = projective;
  const lvVector3 row(lvNumber::One, lvNumber::Two, lvNumber::Three);
  struct Case {
    const char* line;
    // Lambdas without captures convert to this pointer type, so every case takes both arguments
    // even if it uses neither. The bool tests the value that the misused call returned; an index
    // out of range yields the first row or coordinate.
    bool (*misuse)(const lvMatrix3& m, const lvVector3& v);
  } cases[] = {
      {"at line 118 \r\n",
       [](const lvMatrix3&, const lvVector3&) { return lvPositiveMod(7, -3) != 99; }},
      {"at line 103 \r\n",
       [](const lvMatrix3&, const lvVector3&) {
         // Any result but Huge passes, so this mainly shows that the call returned.
         return lvNumberMod(lvNumber::One, lvNumber::MinusOne) != lvNumber::Huge;
       }},
      {"at line 343 \r\n",
       [](const lvMatrix3& m, const lvVector3&) { return m[3].x == lvNumber::One; }},
      {"at line 174 \r\n",
       [](const lvMatrix3&, const lvVector3& v) { return v[-1] == lvNumber::One; }},
      {"at line 285 \r\n",
       [](const lvMatrix3& m, const lvVector3&) {
         return lvTransformPoint(m, lvVector2()).x == lvNumber::Zero;
       }},
      {"at line 287 \r\n",
       [](const lvMatrix3& m, const lvVector3&) {
         return lvTransformVector(m, lvVector2()).x == lvNumber::Zero;
       }},
  };
  for (const Case& c : cases) {
    // Without this, text left by an earlier case could satisfy a later search.
    wcDebugClear();
    const unsigned long before = wcDebugBreakCount();
    EXPECT_TRUE(c.misuse(constant, row)) << c.line;
    EXPECT_NE(Captured().find(c.line), std::string::npos) << c.line << " in " << Captured();
    // At least one break is asked for, which leaves room for a call that trips more than one
    // check.
    EXPECT_GE(wcDebugBreakCount() - before, 1u) << c.line;
  }
}

TEST_F(DebugCheck, PassingChecksSayNothing) {
  // The results are ignored: valid arguments must leave both the captured text and the break count
  // alone.
  lvClamp(lvNumber::One, lvNumber::Zero, lvNumber::Two);
  lvSatAdd(1, 2);
  EXPECT_EQ(Captured(), "");
  EXPECT_EQ(Breaks(), 0u);
}

}  // namespace
