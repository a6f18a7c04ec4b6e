// The matrix entry points against an independent double-precision model.
#include <array>
#include <cmath>

#include "apitestcontext.h"

namespace {

using MatrixTest = ApiTest;

// Row-major 3x3 in double precision.
using Mat = std::array<std::array<double, 3>, 3>;

Mat Identity() {
  return Mat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

// Returns a times b, so b acts on a point first. The tests pass the running matrix as a and the
// new transform as b, which is the order in which the entry points compose.
Mat Multiply(const Mat& a, const Mat& b) {
  Mat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        r[i][j] += a[i][k] * b[k][j];
  return r;
}

// The API's nine floats are column-major.
Mat FromColumnMajor(const VGfloat* m) {
  // Element (row, column) is m[3 * column + row]: the translation sits in m[6] and m[7], the last
  // row in m[2], m[5] and m[8].
  return Mat{{{m[0], m[3], m[6]}, {m[1], m[4], m[7]}, {m[2], m[5], m[8]}}};
}

// Reads whichever matrix VG_MATRIX_MODE selects at the time of the call, so a test that changes
// the mode must do so before calling this.
Mat Current() {
  VGfloat m[9];
  vgGetMatrix(m);
  return FromColumnMajor(m);
}

// A tolerance of 0.0 demands equal values, though 0.0 and -0.0 still count as equal.
void ExpectNear(const Mat& actual, const Mat& expected, double tolerance) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << "element [" << i << "][" << j << "]";
}

const VGMatrixMode kModes[] = {VG_MATRIX_PATH_USER_TO_SURFACE, VG_MATRIX_IMAGE_USER_TO_SURFACE,
                               VG_MATRIX_FILL_PAINT_TO_USER, VG_MATRIX_STROKE_PAINT_TO_USER,
                               VG_MATRIX_GLYPH_USER_TO_SURFACE};

TEST_F(MatrixTest, TranslateThenScaleAppliesTheTranslationLast) {
  vgTranslate(1, 2);
  vgScale(2, 2);
  const Mat m = Current();
  // The point (1, 1) is scaled to (2, 2) and then moved to (3, 4). The opposite order would give
  // (4, 6).
  EXPECT_EQ(m[0][0] * 1 + m[0][1] * 1 + m[0][2], 3.0);
  EXPECT_EQ(m[1][0] * 1 + m[1][1] * 1 + m[1][2], 4.0);
}

TEST_F(MatrixTest, RightAngleRotationsAreExact) {
  vgRotate(90);
  ExpectNear(Current(), Mat{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, 0.0);
  vgLoadIdentity();
  vgRotate(180);
  ExpectNear(Current(), Mat{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, 0.0);
}

TEST_F(MatrixTest, RotationUsesTheFixedPointSineAndCosine) {
  vgRotate(60);  // cosine raw 32770, sine raw 56754
  VGfloat m[9];
  vgGetMatrix(m);
  // 32770 / 65536 is about 0.50003 rather than 0.5, so these equalities hold only if the result
  // comes from the fixed-point values. The sine is in m[1] and its negative in m[3] because the
  // array is column-major.
  EXPECT_EQ(m[0], 32770 / 65536.0f);
  EXPECT_EQ(m[1], 56754 / 65536.0f);
  EXPECT_EQ(m[3], -56754 / 65536.0f);
  EXPECT_EQ(m[4], 32770 / 65536.0f);
  vgLoadIdentity();
  // The same as -90. Past -pi/2 the reduction leaves a phase offset of about
  // 0.00024 radian in the cosine, so the zeros are zeros to that tolerance.
  vgRotate(270);
  ExpectNear(Current(), Mat{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, 0.00025);
}

TEST_F(MatrixTest, SequencesMatchTheDoubleModel) {
  Mat expected = Identity();
  vgTranslate(10.5f, -3.25f);
  expected = Multiply(expected, Mat{{{1, 0, 10.5}, {0, 1, -3.25}, {0, 0, 1}}});
  vgScale(1.5f, -0.75f);
  expected = Multiply(expected, Mat{{{1.5, 0, 0}, {0, -0.75, 0}, {0, 0, 1}}});
  vgShear(0.25f, -0.5f);
  expected = Multiply(expected, Mat{{{1, 0.25, 0}, {-0.5, 1, 0}, {0, 0, 1}}});
  // Read by columns, this has the rows (0.5, -0.25, 7) and (0.125, 2, -8), so 7 and -8 are the
  // translation.
  const VGfloat mult[9] = {0.5f, 0.125f, 0, -0.25f, 2, 0, 7, -8, 1};
  vgMultMatrix(mult);
  expected = Multiply(expected, FromColumnMajor(mult));
  vgRotate(30);
  const double a = 30 * M_PI / 180;
  expected = Multiply(expected, Mat{{{cos(a), -sin(a), 0}, {sin(a), cos(a), 0}, {0, 0, 1}}});
  // The tolerance leaves room for fixed-point rounding that builds up over the five steps and for
  // the approximate sine and cosine of the last one.
  ExpectNear(Current(), expected, 1e-3);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(MatrixTest, LoadAndGetAreColumnMajorToTheResolutionOfTheNumbers) {
  const VGfloat m[9] = {1.0e-6f, 2, 0, 3.5f, -4, 0, 100.25f, -0.0001f, 1};
  vgLoadMatrix(m);
  VGfloat back[9];
  vgGetMatrix(back);
  // 1.0e-6 is about 0.07 of a 1/65536 unit and is raised to one whole unit. The -0.0001 below is
  // about 6.55 units, so it can only be matched to within one unit.
  EXPECT_EQ(back[0], 1.0f / 65536);  // a non-zero value never becomes 0
  EXPECT_EQ(back[1], 2.0f);
  EXPECT_EQ(back[3], 3.5f);
  EXPECT_EQ(back[4], -4.0f);
  EXPECT_EQ(back[6], 100.25f);
  EXPECT_NEAR(back[7], -0.0001f, 1.0 / 65536);
  EXPECT_EQ(back[8], 1.0f);
}

TEST_F(MatrixTest, OnlyTheImageMatrixKeepsAProjectiveLastRow) {
  const VGfloat projective[9] = {1, 0, 0.5f, 0, 1, 0.5f, 0, 0, 2};  // last row 0.5, 0.5, 2
  for (VGMatrixMode mode : kModes) {
    SCOPED_TRACE(::testing::Message() << "mode 0x" << std::hex << mode);
    vgSeti(VG_MATRIX_MODE, mode);
    const bool keeps = mode == VG_MATRIX_IMAGE_USER_TO_SURFACE;
    const Mat loaded = FromColumnMajor(projective);
    // The upper two rows of the projective matrix are already those of the identity, so replacing
    // its last row with (0, 0, 1) leaves the identity.
    const Mat affine{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

    vgLoadMatrix(projective);
    ExpectNear(Current(), keeps ? loaded : affine, 0.0);

    // The multiplied matrix loses its last row too, except in image mode.
    vgLoadIdentity();
    vgMultMatrix(projective);
    ExpectNear(Current(), keeps ? loaded : affine, 0.0);

    // Transforms keep whatever projective row the product gives.
    vgLoadMatrix(projective);
    vgTranslate(2, 4);
    // With the projective row kept, the translation changes it to (0.5, 0.5, 5), since 0.5 * 2 +
    // 0.5 * 4 + 2 = 5. In the other modes it stays (0, 0, 1).
    Mat expected = Multiply(keeps ? loaded : affine, Mat{{{1, 0, 2}, {0, 1, 4}, {0, 0, 1}}});
    ExpectNear(Current(), expected, 0.0);
    vgScale(3, 0.5f);
    expected = Multiply(expected, Mat{{{3, 0, 0}, {0, 0.5, 0}, {0, 0, 1}}});
    ExpectNear(Current(), expected, 0.0);
    vgShear(1, 0);
    expected = Multiply(expected, Mat{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}});
    ExpectNear(Current(), expected, 0.0);
    vgRotate(90);
    expected = Multiply(expected, Mat{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
    ExpectNear(Current(), expected, 0.0);
    if (!keeps) {
      EXPECT_EQ(Current()[2], (std::array<double, 3>{0, 0, 1}));
    }
  }
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// Each matrix gets its own offset, 1 to 5, and nothing is read until all are written. If the modes
// shared storage, the offsets would add up or overwrite each other and the second loop would see
// it.
TEST_F(MatrixTest, TheModeSelectsOneOfFiveMatrices) {
  for (int i = 0; i < 5; ++i) {
    vgSeti(VG_MATRIX_MODE, kModes[i]);
    vgTranslate(static_cast<VGfloat>(i + 1), 0);
  }
  for (int i = 0; i < 5; ++i) {
    vgSeti(VG_MATRIX_MODE, kModes[i]);
    EXPECT_EQ(Current()[0][2], i + 1.0);
    vgLoadIdentity();
    ExpectNear(Current(), Identity(), 0.0);
  }
}

TEST_F(MatrixTest, NullAndMisalignedArraysAreRefused) {
  vgTranslate(5, 6);
  const Mat before = Current();
  // Zero-filled so that the loop at the end can tell whether a refused vgGetMatrix wrote anything.
  // Ten floats leave room for nine starting two bytes in, an address that is not a multiple of
  // four.
  alignas(4) VGfloat storage[10] = {};
  const VGfloat* odd =
      reinterpret_cast<const VGfloat*>(reinterpret_cast<const unsigned char*>(storage) + 2);
  vgLoadMatrix(nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgLoadMatrix(odd);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgMultMatrix(nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgMultMatrix(odd);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgGetMatrix(nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgGetMatrix(const_cast<VGfloat*>(odd));
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  for (VGfloat f : storage)
    EXPECT_EQ(f, 0.0f);
  ExpectNear(Current(), before, 0.0);
}

// A plain TEST without the fixture, so no context is current. The sevens must survive vgGetMatrix,
// which shows that it leaves the output array alone in this state.
TEST(MatrixWithoutContext, DoesNothing) {
  VGfloat m[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  vgGetMatrix(m);
  vgLoadMatrix(m);
  vgTranslate(1, 1);
  vgRotate(10);
  for (VGfloat f : m)
    EXPECT_EQ(f, 7.0f);
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
}

}  // namespace
