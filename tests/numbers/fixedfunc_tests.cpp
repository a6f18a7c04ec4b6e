// Fixed-point functions: documented values, agreement with the documented
// steps (reference.h) and with double precision, and the mended wraps.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "lvnumber.h"
#include "reference.h"

namespace {

lvNumber R(int32_t raw) {
  return lvNumber::FromRaw(raw);
}
double Value(lvNumber n) {
  return n.Raw() / 65536.0;
}

TEST(Trigonometry, DocumentedValues) {
  struct Case {
    int32_t angle;
    int32_t cos;
    int32_t sin;
  } cases[] = {
      {0, 65536, 0},
      {1, 65536, 0},
      {205887, -65536, 0},
      {-205887, -65536, 0},
      {102944, 0, 65536},
      {68629, 32770, 56754},
      {51472, 46342, 46339},
      {-154416, -46331, -46350},
      {411775 + 68629, 32770, 56754},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lvCos(R(c.angle)).Raw(), c.cos) << c.angle;
    EXPECT_EQ(lvSin(R(c.angle)).Raw(), c.sin) << c.angle;
  }
  EXPECT_EQ(lvCos(R(-102944)).Raw(), 3);
  EXPECT_EQ(lvSin(R(-102944)).Raw(), -65536);
}

// Around -pi/2 the sine is -1, not +1 (a rotation by 270 degrees must not
// rotate by 90).
TEST(Trigonometry, SineKeepsItsSignJustBelowMinusHalfPi) {
  for (int32_t angle = -102960; angle <= -102940; ++angle) {
    EXPECT_LE(lvSin(R(angle)).Raw(), -65530) << angle;
    EXPECT_GE(lvSin(R(angle)).Raw(), -65536) << angle;
  }
  EXPECT_LE(lvSin(lvDegToRad(lvNumber::FromInt(270))).Raw(), -65530);
}

// Both functions stay within a few raw units of the true values, and the
// cosine is exactly what the documented steps give.
TEST(Trigonometry, MatchesDocumentedStepsAndDoublePrecision) {
  for (int32_t angle = -900000; angle <= 900000; angle += 7) {
    const int32_t cosRaw = lvCos(R(angle)).Raw();
    const int32_t sinRaw = lvSin(R(angle)).Raw();
    EXPECT_EQ(cosRaw, ref::Cos(angle)) << angle;
    EXPECT_NEAR(cosRaw, cos(angle / 65536.0) * 65536.0, 24.0) << angle;
    EXPECT_NEAR(sinRaw, sin(angle / 65536.0) * 65536.0, 24.0) << angle;
  }
}

// Only the angles whose phase wrapped differ from the documented steps.
TEST(Trigonometry, NoOtherSineMoves) {
  for (int32_t angle = -411775; angle <= 411775; ++angle) {
    const int32_t b = ref::Reduce(angle);
    if (b >= -102955 && b <= -102945)
      continue;
    ASSERT_EQ(lvSin(R(angle)).Raw(), ref::SinAsDocumented(angle)) << angle;
  }
}

TEST(Trigonometry, DegreeConversion) {
  EXPECT_EQ(lvDegToRad(lvNumber::OneEighty).Raw(), 205887);
  // Below the old wrap point the documented 32-bit steps hold exactly.
  for (int32_t deg = -10430; deg <= 10430; deg += 3) {
    const int32_t raw = deg * 65536;
    const int32_t expected = ref::Div(ref::Mul(raw, 0x3243F), 0xB40000);
    EXPECT_EQ(lvDegToRad(R(raw)).Raw(), expected) << deg;
  }
  // From 10431 degrees on the product no longer wraps.
  const int32_t large[] = {10431, 20000, 32767, -10431, -32768};
  for (int32_t deg : large)
    EXPECT_NEAR(Value(lvDegToRad(lvNumber::FromInt(deg))), deg * 3.14158630 / 180.0, 0.001) << deg;
  EXPECT_NEAR(Value(lvRadToDeg(lvNumber::Pi)), 180.0, 0.001);
  EXPECT_NEAR(Value(lvRadToDeg(lvNumber::FromInt(500))), 500 * 180.0 / 3.14158630, 0.01);
  EXPECT_EQ(lvRadToDeg(lvNumber::FromInt(30000)), lvNumber::Max);
}

TEST(SquareRoot, DocumentedValues) {
  EXPECT_EQ(lvSqrt(lvNumber::Zero), lvNumber::Zero);
  EXPECT_EQ(lvSqrt(lvNumber::One), lvNumber::One);
  EXPECT_EQ(lvSqrt(lvNumber::Four), lvNumber::Two);
  EXPECT_EQ(lvSqrt(lvNumber::Quarter), lvNumber::Half);
  struct Case {
    uint64_t v;
    uint64_t root;
  } cases[] = {{2, 1}, {3, 2}, {8, 3}, {0, 0}, {1, 1}, {6, 2}, {7, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(lvIntSqrt64(c.v), c.root) << c.v;
}

TEST(SquareRoot, IntSqrtIsFloorOfScaledRoot) {
  for (uint32_t a = 0; a < (1u << 30); a = a * 3 + 1) {
    // floor(sqrt(a * 2^30)) by exact integer search around the double estimate.
    const uint64_t scaled = uint64_t(a) << 30;
    uint64_t r = static_cast<uint64_t>(sqrt(static_cast<double>(scaled)));
    while (r * r > scaled)
      --r;
    while ((r + 1) * (r + 1) <= scaled)
      ++r;
    EXPECT_EQ(lvIntSqrt(a), r) << a;
  }
}

TEST(SquareRoot, NumberRootIsCloseToTrueRoot) {
  for (int64_t raw = 1; raw <= INT32_MAX; raw = raw + raw / 3 + 7) {
    EXPECT_NEAR(lvSqrt(R(int32_t(raw))).Raw(), sqrt(raw / 65536.0) * 65536.0, 2.0) << raw;
  }
  EXPECT_NEAR(lvSqrt(lvNumber::Max).Raw(), sqrt(INT32_MAX / 65536.0) * 65536.0, 2.0);
}

// The 64-bit root is rounded half up over the whole range; below 2^62 it is
// what the documented digit-by-digit steps give.
uint64_t RoundedRoot(uint64_t x) {
  uint64_t f = static_cast<uint64_t>(sqrtl(static_cast<long double>(x)));
  while (f > 0 && f > x / f)
    --f;
  while (f + 1 <= x / (f + 1))
    ++f;
  return f + (x - f * f > f ? 1 : 0);
}

TEST(SquareRoot, IntSqrt64RoundsOverTheWholeRange) {
  uint64_t v = 1;
  for (int k = 0; k < 4000; ++k) {
    v = v * 6364136223846793005ull + 1442695040888963407ull;
    for (uint64_t x : {v, v >> 1, v >> 2, v >> 20, v >> 40}) {
      const uint64_t root = lvIntSqrt64(x);
      EXPECT_EQ(root, RoundedRoot(x)) << x;
      if (x < (uint64_t(1) << 62)) {
        EXPECT_EQ(root, ref::IntSqrt64Documented(x)) << x;
      }
    }
  }
  EXPECT_EQ(lvIntSqrt64(uint64_t(1) << 62), uint64_t(1) << 31);
  EXPECT_EQ(lvIntSqrt64(~uint64_t(0)), uint64_t(1) << 32);
}

// Around each square k^2 the root turns exactly: k^2 - 1 and k^2 + k round to
// k, k^2 + k + 1 rounds up to k + 1 (sqrt(k^2 + k) < k + 1/2 < sqrt(k^2 + k + 1)).
// Roots up to the largest whose square fits, where a double estimate of the
// root is off by a unit.
TEST(SquareRoot, IntSqrt64TurnsAtSquaresAndHalves) {
  const uint64_t kLargest = 0xFFFFFFFFu;
  std::vector<uint64_t> roots = {2,
                                 3,
                                 4,
                                 5,
                                 1000,
                                 65535,
                                 65536,
                                 94906265,
                                 94906266,
                                 (uint64_t(1) << 26) + 1,
                                 (uint64_t(1) << 31) - 1,
                                 uint64_t(1) << 31,
                                 kLargest - 2,
                                 kLargest - 1};
  for (uint64_t k = 3037000499u; k < 3037000499u + 64; ++k)
    roots.push_back(k);
  for (uint64_t k = kLargest - 64; k < kLargest; ++k)
    roots.push_back(k);
  for (uint64_t k : roots) {
    EXPECT_EQ(lvIntSqrt64(k * k - 1), k) << k;
    EXPECT_EQ(lvIntSqrt64(k * k), k) << k;
    EXPECT_EQ(lvIntSqrt64(k * k + k), k) << k;
    EXPECT_EQ(lvIntSqrt64(k * k + k + 1), k + 1) << k;
  }
  EXPECT_EQ(lvIntSqrt64(kLargest * kLargest - 1), kLargest);
  EXPECT_EQ(lvIntSqrt64(kLargest * kLargest), kLargest);
  EXPECT_EQ(lvIntSqrt64(kLargest * kLargest + kLargest), kLargest);
  EXPECT_EQ(lvIntSqrt64(kLargest * kLargest + kLargest + 1), kLargest + 1);
}

TEST(Exponential, DocumentedValues) {
  EXPECT_EQ(lvExp(lvNumber::Zero).Raw(), 65528);
  EXPECT_EQ(lvExp(lvNumber::One).Raw(), 178130);
  EXPECT_EQ(lvExp(lvNumber::MinusOne).Raw(), 24107);
  EXPECT_EQ(lvExp(lvNumber::FromDouble(11.2)).Raw(), 0);
  EXPECT_EQ(lvExp(lvNumber::FromInt(-20)).Raw(), 0);
  for (double x = -10.0; x < 10.3; x += 0.37)
    EXPECT_NEAR(Value(lvExp(lvNumber::FromDouble(x))), exp(x), exp(x) * 0.002 + 0.0002) << x;
}

TEST(InverseTrigonometry, DocumentedValues) {
  struct Case {
    const char* what;
    lvNumber got;
    int32_t raw;
  } cases[] = {
      {"asin(1)", lvAsin(lvNumber::One), 102944},
      {"asin(1.5)", lvAsin(lvNumber::OneAndHalf), 102944},
      {"asin(-1.5)", lvAsin(lvNumber::OneAndHalf.Negate()), -102944},
      {"asin(0)", lvAsin(lvNumber::Zero), 0},
      {"acos(1)", lvAcos(lvNumber::One), 0},
      {"acos(1.5)", lvAcos(lvNumber::OneAndHalf), 0},
      {"acos(-1)", lvAcos(lvNumber::MinusOne), 205888},
      {"acos(-1.5)", lvAcos(lvNumber::OneAndHalf.Negate()), 205888},
      {"atan(0)", lvAtan(lvNumber::Zero), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got.Raw(), c.raw) << c.what;
}

TEST(InverseTrigonometry, CloseToTrueValuesAndOdd) {
  for (int32_t raw = 1; raw < (2047 << 16); raw = raw + raw / 5 + 3) {
    const lvNumber x = R(raw);
    EXPECT_EQ(lvAtan(x.Negate()).Raw(), -lvAtan(x).Raw()) << raw;
    EXPECT_NEAR(Value(lvAtan(x)), atan(raw / 65536.0), 0.0002) << raw;
  }
  for (int32_t raw = -65536; raw <= 65536; raw += 97) {
    EXPECT_NEAR(Value(lvAsin(R(raw))), asin(raw / 65536.0), 0.005) << raw;
    EXPECT_NEAR(Value(lvAcos(R(raw))), acos(raw / 65536.0), 0.005) << raw;
  }
}

TEST(Modulo, DocumentedValues) {
  EXPECT_EQ(lvPositiveMod(-1, 5), 4);
  EXPECT_EQ(lvPositiveMod(7, 0), 0);
  EXPECT_EQ(lvPositiveMod(12, 5), 2);
  EXPECT_EQ(lvPositiveMod(-10, 5), 0);
  EXPECT_EQ(lvNumberMod(R(-0x8000), lvNumber::Two).Raw(), 0x18000);
  EXPECT_EQ(lvNumberMod(lvNumber::Three, lvNumber::Zero), lvNumber::Zero);
  EXPECT_EQ(lvNumberMod(lvNumber::Five, lvNumber::Two), lvNumber::One);
  EXPECT_EQ(lvFloorMod(lvNumber::Five, lvNumber::Two), lvNumber::One);
}

}  // namespace
