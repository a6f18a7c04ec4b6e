// Vectors and 3x3 matrices: documented values, the mended overflow cases, and
// the inverse against the documented 64-bit steps and double precision.
#include <gtest/gtest.h>
#include <math.h>
#include <wincore/testhooks.h>

#include "lvvecmat.h"
#include "reference.h"

namespace {

lvNumber R(int32_t raw) {
  return lvNumber::FromRaw(raw);
}
lvNumber I(int32_t i) {
  return lvNumber::FromInt(i);
}
// Exact, since a double holds every 32-bit integer and the divisor is a power of two.
double Value(lvNumber n) {
  return n.Raw() / 65536.0;
}
// Measured in double, so the result does not depend on lvVector2::Length, which is itself under
// test.
double LengthOf(const lvVector2& v) {
  return hypot(Value(v.x), Value(v.y));
}

TEST(Vector2, DocumentedValues) {
  lvVector2 v(I(3), I(4));
  EXPECT_EQ(v.Length(), I(5));
  EXPECT_EQ(lvVector2(R(1), R(1)).Length().Raw(), 1);
  EXPECT_TRUE(v.Normalize());
  // The factor 1 / 5 is cut to 13107 raw units, so x becomes 3 * 13107 = 39321 against the ideal
  // 39321.6; hence the tolerance of one unit.
  EXPECT_NEAR(v.x.Raw(), 0.6 * 65536, 1.0);
  EXPECT_NEAR(v.y.Raw(), 0.8 * 65536, 1.0);
  lvVector2 zero;
  // A zero vector has no direction: the call reports false and leaves it zero.
  EXPECT_FALSE(zero.Normalize());
  EXPECT_TRUE(zero.IsZero());

  EXPECT_EQ(lvUnitVector(lvVector2(R(1), R(0))), lvVector2(lvNumber::One, lvNumber::Zero));
  // The length is about 28284, so a plain reciprocal would be cut from 2.3 to 2 raw units and give
  // 0.61 for each coordinate. The tolerance of 0.001 demands a finer result than that.
  const lvVector2 diagonal = lvUnitVector(lvVector2(I(20000), I(-20000)));
  EXPECT_NEAR(Value(diagonal.x), 0.7071, 0.001);
  EXPECT_NEAR(Value(diagonal.y), -0.7071, 0.001);
  EXPECT_EQ(lvUnitVector(lvVector2()), lvVector2());

  const lvVector2 p(I(2), I(-3));
  EXPECT_EQ(lvPerpendicular(p, true), lvPerpRight(p));
  EXPECT_EQ(lvPerpendicular(p, false), lvPerpLeft(p));
  // Left turns (x, y) into (-y, x) and right into (y, -x), so (2, -3) gives (3, 2) and (-3, -2).
  EXPECT_EQ(lvPerpLeft(p), lvVector2(I(3), I(2)));
  EXPECT_EQ(lvPerpRight(p), lvVector2(I(-3), I(-2)));
  EXPECT_EQ(lvDot(p, lvVector2(I(4), I(5))), I(-7));
  EXPECT_EQ(p * lvNumber::Two, lvNumber::Two * p);
  EXPECT_EQ((p + p - p), p);
  // Each coordinate is negated with saturation, so INT32_MIN becomes INT32_MAX instead of staying
  // as it is.
  EXPECT_EQ(lvVector2(R(INT32_MIN), I(1)).Negate(), lvVector2(R(INT32_MAX), I(-1)));
  EXPECT_EQ(lvMakeVector2(I(1), I(2)), lvVector2(I(1), I(2)));
}

// Tiny and huge vectors normalise to unit vectors in their own direction.
TEST(Vector2, NormalizeAtTheEndsOfTheRange) {
  // Raw words. For (1, 1) the stored length is 1, and dividing by it would give a vector 1.41
  // long. For two INT32_MAX the true length, about 46341, exceeds the number range. Both must
  // still come out as unit vectors.
  const struct {
    int32_t x, y;
  } cases[] = {{1, 0},
               {0, -1},
               {2, 0},
               {1, 1},
               {-2, 1},
               {-1, -2},
               {INT32_MIN, 0},
               {INT32_MAX, INT32_MAX},
               {INT32_MIN, INT32_MIN},
               {I(30000).Raw(), I(-20000).Raw()},
               {I(32767).Raw(), 12345}};
  for (const auto& c : cases) {
    lvVector2 v(R(c.x), R(c.y));
    ASSERT_TRUE(v.Normalize()) << c.x << "," << c.y;
    EXPECT_NEAR(LengthOf(v), 1.0, 0.01) << c.x << "," << c.y;
    // Same direction: the cross product vanishes and the dot product is positive.
    const double dot = Value(v.x) * c.x + Value(v.y) * c.y;
    const double cross = Value(v.x) * c.y - Value(v.y) * c.x;
    EXPECT_GT(dot, 0.0) << c.x << "," << c.y;
    // Dividing by the input's length leaves roughly the sine of the angle between input and
    // result, so one tolerance fits tiny and huge inputs alike.
    EXPECT_NEAR(cross / hypot(double(c.x), double(c.y)), 0.0, 0.01) << c.x << "," << c.y;
  }
  // Length clips here, although Normalize finds a unit vector for the same input above.
  EXPECT_EQ(lvVector2(R(INT32_MIN), R(INT32_MIN)).Length(), lvNumber::Max);
  EXPECT_EQ(lvVector2(I(30000), I(0)).Length(), I(30000));
}

// Between the ends the documented formula holds: f = One / length.
TEST(Vector2, NormalizeFollowsTheDocumentedFormula) {
  const int32_t raws[][2] = {{3, 4}, {100, -7}, {65536, 65536}, {-123456, 98765}, {5, 0}};
  for (const auto& c : raws) {
    lvVector2 v(R(c[0]), R(c[1]));
    const uint64_t s = uint64_t(int64_t(c[0]) * c[0]) + uint64_t(int64_t(c[1]) * c[1]);
    // The root of a sum of squared raw words is again a raw word. For (3, 4) it is 5, so f is 2^32
    // / 5 = 858993459 and x becomes 3 * f >> 16 = 39321.
    const int32_t length = static_cast<int32_t>(ref::IntSqrt64Documented(s));
    const int32_t f = ref::Div(65536, length);
    ASSERT_TRUE(v.Normalize());
    // The expectation starts from c, because Normalize has overwritten v.
    EXPECT_EQ(v.x.Raw(), ref::Mul(c[0], f));
    EXPECT_EQ(v.y.Raw(), ref::Mul(c[1], f));
  }
}

TEST(Vector3, IndexAndScale) {
  lvVector3 v(I(1), I(2), I(3));
  v *= lvNumber::Two;
  EXPECT_EQ(v[0], I(2));
  EXPECT_EQ(v[1], I(4));
  EXPECT_EQ(v[2], I(6));
  // This test has no fixture, so it switches capture itself. The checks before the switch-off are
  // EXPECTs, which do not return early, so a failed one cannot leave capture on.
  wcDebugCapture(TRUE);
  wcDebugClear();
  EXPECT_EQ(v[3], I(2));  // out of range: reported, first coordinate
  // This is the non-const index; the const one reports from another position, as the misuse cases
  // in number_tests.cpp show.
  EXPECT_NE(std::string(wcDebugCaptured()).find("at line 173 \r\n"), std::string::npos);
  wcDebugCapture(FALSE);
}

// Takes the elements row by row, the order in which At counts them.
lvMatrix3 FromRaw(const int32_t m[9]) {
  return lvMatrix3(R(m[0]), R(m[1]), R(m[2]), R(m[3]), R(m[4]), R(m[5]), R(m[6]), R(m[7]), R(m[8]));
}

// Compares bit for bit, without tolerance, so it also serves to show that a refused inverse
// changed nothing.
void ExpectRaw(const lvMatrix3& m, const int32_t raw[9], const char* what) {
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(m.At(k).Raw(), raw[k]) << what << " element " << k;
}

TEST(Matrix3, ProductTransformAndAffinity) {
  const lvMatrix3 scale(I(2), I(0), I(0), I(0), I(3), I(0), I(0), I(0), I(1));
  const lvMatrix3 move(I(1), I(0), I(5), I(0), I(1), I(-4), I(0), I(0), I(1));
  const lvMatrix3 both = move * scale;  // scale first, then move
  // (1, 1) is scaled to (2, 3) and then moved to (7, -1). The vector form below leaves out the
  // translation and stops at (2, 3).
  EXPECT_EQ(lvTransformPoint(both, lvVector2(I(1), I(1))), lvVector2(I(7), I(-1)));
  EXPECT_EQ(lvTransformVector(both, lvVector2(I(1), I(1))), lvVector2(I(2), I(3)));
  lvMatrix3 m = move;
  m *= scale;
  // The in-place product keeps the order m * scale; the reverse would scale the translation from 5
  // to 10.
  EXPECT_EQ(m.At(2), I(5));
  EXPECT_EQ(m.At(0), I(2));
  const lvVector3 t = both.Transform(lvVector3(I(1), I(1), I(1)));
  EXPECT_EQ(t.x, I(7));
  EXPECT_EQ(t.z, I(1));
  EXPECT_TRUE(lvMatrix3().IsAffine());
  lvMatrix3 projective;
  // One raw unit below 1.0 is enough to fail, so the corner element is compared exactly.
  projective[2][2] = R(0xFFFF);
  EXPECT_FALSE(projective.IsAffine());
  EXPECT_EQ(lvMatrixDeterminant(both), I(6));
  EXPECT_EQ(lvMatrixDeterminant(lvMatrix3()), lvNumber::One);
}

TEST(Matrix3, InvertDocumentedCases) {
  lvMatrix3 identity;
  ASSERT_TRUE(identity.Invert());
  const int32_t one[9] = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536};
  ExpectRaw(identity, one, "identity");

  lvMatrix3 half(lvNumber::Half, lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::Half,
                 lvNumber::Zero, lvNumber::Zero, lvNumber::Zero, lvNumber::One);
  ASSERT_TRUE(half.Invert());
  const int32_t two[9] = {0x20000, 0, 0, 0, 0x20000, 0, 0, 0, 65536};
  ExpectRaw(half, two, "scale by 0.5");

  // The zero middle row makes the determinant 0. The other small entries are raw units that would
  // expose a partial write.
  const int32_t zeroRow[9] = {65536, 2, 3, 0, 0, 0, 7, 8, 65536};
  lvMatrix3 singular = FromRaw(zeroRow);
  EXPECT_FALSE(singular.Invert());
  ExpectRaw(singular, zeroRow, "unchanged");
  // This form returns no success flag; a singular input simply comes back as it was.
  ExpectRaw(lvMatrixInverse(FromRaw(zeroRow)), zeroRow, "lvMatrixInverse copy");
  // Known start values, so that a write to the first entry by the failing call shows up.
  int64_t out[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(lvMatrixInverse64(FromRaw(zeroRow), out));
  EXPECT_EQ(out[0], 1);
}

// Affine matrices of moderate size: bit for bit the documented 64-bit steps,
// and close to the double-precision inverse.
TEST(Matrix3, InvertMatchesDocumentedStepsAndDoubles) {
  // A fixed seed gives the same matrices on every run, and unsigned arithmetic wraps by
  // definition.
  uint32_t seed = 12345;
  auto next = [&seed](int32_t range) {
    seed = seed * 1103515245u + 12345u;
    // The shift drops the low bits, which repeat soonest in such a generator. The remainder then
    // covers -range to range, both ends included.
    return static_cast<int32_t>((seed >> 8) % uint32_t(2 * range + 1)) - range;
  };
  int checked = 0;
  for (int k = 0; k < 3000; ++k) {
    // A braced list is evaluated from left to right, so the order of the calls to next is fixed.
    // The linear part stays within 4.0 and the translation within 100.0 in either direction, above
    // an affine bottom row.
    const int32_t raw[9] = {next(4 << 16),
                            next(4 << 16),
                            next(100 << 16),
                            next(4 << 16),
                            next(4 << 16),
                            next(100 << 16),
                            0,
                            0,
                            65536};
    int32_t expected[9];
    lvMatrix3 m = FromRaw(raw);
    const bool documented = ref::Invert(raw, expected);
    const double a = raw[0] / 65536.0, b = raw[1] / 65536.0, d = raw[3] / 65536.0,
                 e = raw[4] / 65536.0;
    const double det = a * e - b * d;
    // Near-singular matrices are skipped, since their inverse magnifies the fixed-point rounding.
    // When the reference refuses, expected has not been filled and must not be read.
    if (!documented || fabs(det) < 0.05)
      continue;
    ASSERT_TRUE(m.Invert()) << k;
    ExpectRaw(m, expected, "random");
    // The fixed part of the tolerance covers small entries and the relative part large ones.
    EXPECT_NEAR(Value(m.At(0)), e / det, 0.01 + 0.001 * fabs(e / det));
    EXPECT_NEAR(Value(m.At(1)), -b / det, 0.01 + 0.001 * fabs(b / det));
    ++checked;
  }
  // Without this, the skip above could pass over every matrix and the test would succeed having
  // compared nothing.
  EXPECT_GT(checked, 1000);
}

// Where the 64-bit steps overflow, the inverse is either right or refused.
TEST(Matrix3, InvertNeverReportsAnOverflowedResult) {
  struct Case {
    const char* what;
    double m[9];
    // Says whether the inverse fits the number range, not whether the determinant is nonzero.
    // Under a scale of 0.5 a translation of 16000 needs -32000, which fits, while 17000 needs
    // -34000 and must be refused.
    bool invertible;
  } cases[] = {
      // The first-column cofactor 2048 shifted by 4 no longer fits 32 bits.
      {"scale 1/8192 and 2048", {1.0 / 8192, 0, 0, 0, 2048, 0, 0, 0, 1}, true},
      {"scale 0.001", {0.001, 0, 0, 0, 0.001, 0, 0, 0, 1}, true},
      {"scale 0.0001", {0.0001, 0, 0, 0, 0.0001, 0, 0, 0, 1}, true},
      {"scale 1/65536 (inverse too large)", {1.0 / 65536, 0, 0, 0, 1.0 / 65536, 0, 0, 0, 1}, false},
      {"scale 200 (cofactor wraps)", {200, 0, 0, 0, 200, 0, 0, 0, 1}, true},
      {"shear and translate", {1, 30000, 0, 0, 1, 30000, 0, 0, 1}, false},
      {"large translate", {0.5, 0, 16000, 0, 0.5, -16000, 0, 0, 1}, true},
      {"translate out of range", {0.5, 0, 17000, 0, 0.5, -17000, 0, 0, 1}, false},
      {"projective", {1, 0, 0, 0, 1, 0, 0.5, 0.25, 1}, true},
  };
  for (const Case& c : cases) {
    int32_t raw[9];
    // The conversion cuts 0.001 to 65 raw units, so the check below multiplies by the raw matrix
    // and not by the doubles of the case.
    for (int k = 0; k < 9; ++k)
      raw[k] = lvNumber::FromDouble(c.m[k]).Raw();
    lvMatrix3 m = FromRaw(raw);
    const bool ok = m.Invert();
    EXPECT_EQ(ok, c.invertible) << c.what;
    if (!ok) {
      // A refusal must leave all nine elements as they were.
      ExpectRaw(m, raw, c.what);
      continue;
    }
    // M * inverse is the identity to within the fixed-point resolution.
    const lvMatrix3 original = FromRaw(raw);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        double sum = 0;
        for (int t = 0; t < 3; ++t)
          sum += Value(original.At(3 * i + t)) * Value(m.At(3 * t + j));
        EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 0.01) << c.what << " " << i << j;
      }
    }
  }
}

// The 64-bit inverse with 24 fraction bits against the inverse in double:
// every entry within a few units of its last bit, for matrices whose
// determinant would wrap 64-bit steps (diag(2900, 2900, 1): 1/2900, not a
// negative value); a matrix whose inverse does not fit 64 bits fails, out
// untouched.
TEST(Matrix3, Inverse64MatchesDoubles) {
  // These serve as sine and cosine without trigonometry, since 0.36 + 0.64 = 1.
  const lvNumber s = lvNumber::FromDouble(0.6), c = lvNumber::FromDouble(0.8);
  struct Case {
    const char* what;
    lvMatrix3 m;
  } const cases[] = {
      {"scale and translation", lvMatrix3(I(2), I(0), I(6), I(0), I(4), I(-8), I(0), I(0), I(1))},
      {"diag(2900, 2900, 1)",
       lvMatrix3(I(2900), I(0), I(0), I(0), I(2900), I(0), I(0), I(0), I(1))},
      {"rotated large radii", lvMatrix3(c * I(30000), (s * I(20000)).Negate(), I(0), s * I(30000),
                                        c * I(20000), I(0), I(0), I(0), I(1))},
      {"fractions",
       lvMatrix3(lvNumber::FromDouble(0.75), lvNumber::FromDouble(-0.375), I(9),
                 lvNumber::FromDouble(1.25), lvNumber::FromDouble(0.5), I(-3), I(0), I(0), I(1))},
      {"projective", lvMatrix3(I(3), R(7), I(-100), I(2), I(5), I(40), R(300), R(-20), I(1))},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    double a[9];
    // Read back from the matrix, so that the reference inverts the stored elements, with 0.6 and
    // 0.8 already cut to raw units.
    for (int k = 0; k < 9; ++k)
      a[k] = Value(t.m.At(k));
    // Expansion along the first row. The entries of inverse are the transposed cofactors divided
    // by this value.
    const double det = a[0] * (a[4] * a[8] - a[7] * a[5]) + a[1] * (a[6] * a[5] - a[3] * a[8]) +
                       a[2] * (a[3] * a[7] - a[6] * a[4]);
    const double inverse[9] = {(a[4] * a[8] - a[7] * a[5]) / det, (a[7] * a[2] - a[1] * a[8]) / det,
                               (a[1] * a[5] - a[4] * a[2]) / det, (a[6] * a[5] - a[3] * a[8]) / det,
                               (a[0] * a[8] - a[6] * a[2]) / det, (a[3] * a[2] - a[0] * a[5]) / det,
                               (a[3] * a[7] - a[6] * a[4]) / det, (a[6] * a[1] - a[0] * a[7]) / det,
                               (a[0] * a[4] - a[3] * a[1]) / det};
    int64_t out[9];
    ASSERT_TRUE(lvMatrixInverse64(t.m, out));
    for (int k = 0; k < 9; ++k) {
      // Scales the reference to the units of out: 1 / 2900 becomes about 5785.
      const double want = inverse[k] * (1 << 24);
      EXPECT_NEAR(double(out[k]), want, 4 + fabs(want) * 1e-6) << k;
    }
  }
  // A diagonal of raw units: its determinant is below the 24 fraction bits.
  const lvMatrix3 tiny(R(3), R(0), R(0), R(0), R(5), R(0), R(0), R(0), I(1));
  int64_t out[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(lvMatrixInverse64(tiny, out));
  EXPECT_EQ(out[0], 1);
}

}  // namespace
