// Driver maths against values worked out by hand and against references
// written here in double precision.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <random>

#include "drivermath.h"

namespace {

using namespace polydriver;

// floor(sqrt(n)) by integer Newton steps.
uint64_t IntegerSqrt(uint64_t n) {
  // The callers pass at most 2^48, so x + 1 below cannot wrap.
  if (n < 2)
    return n;
  uint64_t x = n;
  uint64_t y = (x + 1) / 2;
  // Starting at or above the root, the steps fall until they stop falling, and the last x is the
  // floor. For n = 10, x goes 10, 5, 3; the next y is again 3, so 3 is returned.
  while (y < x) {
    x = y;
    y = (x + n / x) / 2;
  }
  return x;
}

uint32_t Bits(float f) {
  uint32_t b;
  // Copying the bytes keeps the bit pattern without breaking the aliasing rules: 1.0f gives
  // 0x3F800000.
  memcpy(&b, &f, 4);
  return b;
}

TEST(ReciprocalSqrt, SeedTableIsFloorOfTwoTo24OverRootWithEntry18Lowered) {
  EXPECT_EQ(ReciprocalSqrtSeed(0), 0x7FFFFFFFu);
  EXPECT_EQ(ReciprocalSqrtSeed(1), 0x1000000u);
  EXPECT_EQ(ReciprocalSqrtSeed(2), 0xB504F3u);
  EXPECT_EQ(ReciprocalSqrtSeed(18), 0x3C56F8u);
  EXPECT_EQ(ReciprocalSqrtSeed(63), 0x2040C2u);
  for (int i = 1; i < 64; ++i) {
    // floor(2^24 / sqrt(i)) = floor(sqrt(floor(2^48 / i)))
    uint64_t rule = IntegerSqrt((uint64_t(1) << 48) / i);
    // For i = 18 the rule gives 0x3C56FB, while the table must hold 0x3C56F8. Entry 0 has no
    // finite root, so the loop leaves it out.
    EXPECT_EQ(ReciprocalSqrtSeed(i), i == 18 ? rule - 3 : rule) << i;
  }
}

TEST(ReciprocalSqrt, ExactSquaresAndAccuracyOverTheRange) {
  EXPECT_EQ(FixedReciprocalSqrt(0x10000), 0x10000);  // 1.0
  EXPECT_EQ(FixedReciprocalSqrt(0x40000), 0x8000);   // 4.0 gives 0.5
  for (uint32_t x = 0x100; x < 0x7F000000u; x += x / 7 + 1) {
    // x and the result are both 16.16, hence one division and one multiplication by 65536: 0x40000
    // is 4.0, whose root 2 gives 32768.
    double want = 65536.0 / sqrt(x / 65536.0);
    double got = FixedReciprocalSqrt(x);
    // The relative part rules for small x (about 256 units at x = 0x100, where want is 1048576).
    // Near the top want is only about 363, and the two units rule.
    EXPECT_NEAR(got, want, want / 4096 + 2) << x;  // plus the result's own 16.16 step
  }
}

TEST(NormalizeVector3, UnitLengthAndZeroVector) {
  float v[3] = {3.0f, 0.0f, 4.0f};
  NormalizeVector3(v);
  EXPECT_NEAR(v[0], 0.6f, 1.0 / 32768);
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_NEAR(v[2], 0.8f, 1.0 / 32768);
  float zero[3] = {0.0f, 0.0f, 0.0f};
  // A division by the zero length would leave NaN, which fails the equality checks below.
  NormalizeVector3(zero);
  EXPECT_EQ(zero[0], 0.0f);
  EXPECT_EQ(zero[1], 0.0f);
  EXPECT_EQ(zero[2], 0.0f);
  // Each magnitude range of the squared length: below 2^31, below 2^47, above.
  // Past 2^47 the 16.16 reciprocal of a length near 250 keeps only 8 bits.
  struct Case {
    float v[3];
    double tolerance;
  };
  // The squared lengths are 0.0525, 450 and 62500. With the 32 fraction bits of a 16.16 product,
  // the limits 2^31 and 2^47 stand for 0.5 and 32768, so each case falls in its own range.
  const Case cases[] = {{{0.1f, 0.2f, 0.05f}, 1.0 / 4096},
                        {{-20.0f, 7.0f, 1.0f}, 1.0 / 4096},
                        {{200.0f, 0.0f, -150.0f}, 1.0 / 512}};
  for (const Case& c : cases) {
    // The vector is normalised in place, so a copy leaves c.v for the reference.
    float w[3] = {c.v[0], c.v[1], c.v[2]};
    NormalizeVector3(w);
    double length =
        sqrt(double(c.v[0]) * c.v[0] + double(c.v[1]) * c.v[1] + double(c.v[2]) * c.v[2]);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(w[i], c.v[i] / length, c.tolerance) << c.v[0];
  }
}

TEST(InvertMatrix4Fixed, InverseTransposeOfTheShearTranslation) {
  const int32_t one = 0x10000;
  // Stored rows (1,2,0,0) (0,1,0,0) (0,0,1,0) (3,0,0,1).
  const int32_t src[16] = {one, 2 * one, 0, 0, 0, one, 0, 0, 0, 0, one, 0, 3 * one, 0, 0, one};
  // The inverse of the stored rows is (1,-2,0,0) (0,1,0,0) (0,0,1,0) (-3,6,0,1); its transpose is
  // listed here. All entries are whole, so the comparison can be exact.
  const int32_t want[16] = {one, 0, 0,   -3 * one, -2 * one, one, 0, 6 * one,
                            0,   0, one, 0,        0,        0,   0, one};
  int32_t dst[16];
  EXPECT_TRUE(InvertMatrix4Fixed(src, dst));
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(dst[i], want[i]) << i;
}

// Inverse transpose in double precision by Gauss-Jordan elimination.
void ReferenceInverseTranspose(const double* m, double* out) {
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Reading 4c + r turns GL's column order into ordinary rows and columns; the identity beside
      // it becomes the inverse.
      a[r][c] = m[4 * c + r];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (fabs(a[r][col]) > fabs(a[pivot][col]))
        pivot = r;
    // Both halves are swapped, so the right half records the row exchange too.
    for (int c = 0; c < 8; ++c)
      std::swap(a[col][c], a[pivot][c]);
    // The pivot is kept aside because the loop overwrites a[col][col] with 1 before the later
    // columns are divided. The factor f below is saved for the same reason.
    double p = a[col][col];
    for (int c = 0; c < 8; ++c)
      a[col][c] /= p;
    for (int r = 0; r < 4; ++r)
      if (r != col) {
        double f = a[r][col];
        for (int c = 0; c < 8; ++c)
          a[r][c] -= f * a[col][c];
      }
  }
  // inverse(r, c) = a[r][c + 4]; transposed into GL order at 4r + c.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out[4 * r + c] = a[r][c + 4];
}

TEST(InvertMatrix4Fixed, MatchesTheExactInverseForOrdinaryMatrices) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> entry(-2.0, 2.0);
  int tested = 0;
  while (tested < 200) {
    double m[16];
    int32_t src[16];
    for (int i = 0; i < 16; ++i) {
      // The reference is built from the rounded 16.16 entries, not from the raw draws, so both
      // inverses start from exactly the same matrix.
      src[i] = static_cast<int32_t>(lround(entry(random) * 65536.0));
      m[i] = src[i] / 65536.0;
    }
    double want[16];
    ReferenceInverseTranspose(m, want);
    // A zero pivot leaves infinities or NaN in the reference; these fail the comparison as well,
    // so such a matrix is drawn again and not counted.
    bool ordinary = true;
    for (double w : want)
      ordinary = ordinary && fabs(w) < 4.0;
    if (!ordinary)
      continue;  // near-singular: not of ordinary scale
    ++tested;
    int32_t dst[16];
    ASSERT_TRUE(InvertMatrix4Fixed(src, dst));
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(dst[i] / 65536.0, want[i], 1.0 / 2048) << tested << " " << i;
  }
}

TEST(InvertMatrix4Fixed, SingularAndExtremeMatricesGiveNoFault) {
  const int32_t one = 0x10000;
  const int32_t singular[16] = {one, 2 * one, 0,   0, 2 * one, 4 * one, 0, 0,
                                0,   0,       one, 0, 0,       0,       0, one};
  int32_t dst[16];
  // The filler shows that the zeros are written by the failing call rather than left over.
  memset(dst, 0x55, sizeof dst);
  EXPECT_FALSE(InvertMatrix4Fixed(singular, dst));
  for (int32_t v : dst)
    EXPECT_EQ(v, 0);
  // INT32_MIN lands where i is a multiple of 5, which is the diagonal.
  int32_t extreme[16];
  for (int i = 0; i < 16; ++i)
    extreme[i] = (i * 7) % 5 == 0 ? INT32_MIN : INT32_MAX - i;
  // Out of ordinary scale these only have to come back without overflow.
  InvertMatrix4Fixed(extreme, dst);
  const int32_t huge[16] = {INT32_MAX, 0, 0, 0, 0, INT32_MIN, 0, 0, 0, 0, INT32_MAX, 0, 0, 0, 0, 1};
  InvertMatrix4Fixed(huge, dst);
  // A tiny diagonal entry saturates rather than wrapping.
  const int32_t tiny[16] = {one, 0, 0, 0, 0, one, 0, 0, 0, 0, one, 0, 0, 0, 0, 1};
  // The last entry is one raw unit, 2^-16. Its inverse, 65536, is beyond the 16.16 limit of just
  // under 32768.
  EXPECT_TRUE(InvertMatrix4Fixed(tiny, dst));
  EXPECT_EQ(dst[0], one);
  EXPECT_EQ(dst[15], INT32_MAX);
}

TEST(ProjectToViewport, OriginLandsInTheViewportCentre) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float origin[3] = {0, 0, 0};
  const int32_t viewport[4] = {0, 0, 320, 240};
  float out[3];
  ProjectToViewport(origin, identity, viewport, out);
  EXPECT_EQ(out[0], 160.0f);
  EXPECT_EQ(out[1], 120.0f);
  EXPECT_EQ(out[2], 0.0f);
  // w = 2 from the last row: (1, -0.5, 0.5) / 2 in an offset viewport.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  m[MatrixIndex(3, 3)] = 2.0f;
  const float p[3] = {1.0f, -0.5f, 0.5f};
  const int32_t offset[4] = {10, 20, 100, 50};
  ProjectToViewport(p, m, offset, out);
  EXPECT_EQ(out[0], 85.0f);   // (0.5 + 1) * 50 + 10
  EXPECT_EQ(out[1], 38.75f);  // (-0.25 + 1) * 25 + 20
  // Depth is only divided by w: 0.5 / 2. A mapping from [-1, 1] to [0, 1] would give 0.625.
  EXPECT_EQ(out[2], 0.25f);
}

TEST(MatrixProducts, GlOrderTaggedOperandsAndAliasedOutput) {
  // a translates by (1, 2, 3); b scales by (2, 3, 4): a x b scales then translates.
  float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  const float b[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
  // The translation stays (1, 2, 3) because b acts first; the opposite order would scale it to (2,
  // 6, 12).
  const float want[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
  float out[16];
  MultiplyMatrix4Float(out, a, b);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(out[i], want[i]) << i;

  TransformRecord fixedA = {0, {}, kValueFormatFixed};
  TransformRecord floatB = {2, {}, kValueFormatFloat};
  for (int i = 0; i < 16; ++i) {
    fixedA.values[i] = static_cast<uint32_t>(static_cast<int32_t>(a[i] * 65536));
    floatB.values[i] = Bits(b[i]);
  }
  // Each operand must be decoded by its own tag: read as fixed, the bits of 1.0f would come out as
  // 16256.
  MultiplyTaggedMatrices4(out, fixedA, floatB);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(out[i], want[i]) << i;
  MultiplyTaggedMatrixByFloat4(out, fixedA, b);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(out[i], want[i]) << i;

  // The output is also the left operand, so an entry stored too early would spoil later sums. This
  // call comes last because it replaces a.
  MultiplyMatrix4Float(a, a, b);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(a[i], want[i]) << i;
  // The raw unit of a fixed value is exactly 2^-16.
  EXPECT_EQ(FixedToFloat(1), 1.0f / 65536);
  EXPECT_EQ(FixedToFloat(-0x18000), -1.5f);
}

TEST(MatrixProducts, SumsAccumulateInSingleFloatsInIndexOrder) {
  // Row 0 of a with column 0 of b: 1e8 + 1 - 1e8 in floats loses the 1.
  float a[16] = {};
  float b[16] = {};
  // Floats near 1e8 are 8 apart, so adding 1 changes nothing and the sum ends at 0. A double
  // accumulator, or adding the 1 last, would give 1.
  a[MatrixIndex(0, 0)] = 1e8f;
  a[MatrixIndex(0, 1)] = 1.0f;
  a[MatrixIndex(0, 2)] = -1e8f;
  b[MatrixIndex(0, 0)] = 1.0f;
  b[MatrixIndex(1, 0)] = 1.0f;
  b[MatrixIndex(2, 0)] = 1.0f;
  float out[16];
  MultiplyMatrix4Float(out, a, b);
  EXPECT_EQ(out[0], 0.0f);
}

}  // namespace
