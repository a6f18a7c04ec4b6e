// The quad warps against a double-precision model: the matrix they return is
// applied in double to the corners it must move. No context is ever current
// here: the warps do not need one.
#include <VG/vgu.h>
#include <gtest/gtest.h>
#include <math.h>

#include <array>

namespace {

struct Point {
  double x, y;
};
using Quad = std::array<Point, 4>;

// The unit square's corners in the warps' order.
const Quad kUnitSquare = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};

// The column-major matrix applied to a point, with the projective divide.
Point Apply(const VGfloat* m, Point p) {
  const double x = m[0] * p.x + m[3] * p.y + m[6];
  const double y = m[1] * p.x + m[4] * p.y + m[7];
  const double w = m[2] * p.x + m[5] * p.y + m[8];
  return {x / w, y / w};
}

// Where the lines a0-a1 and b0-b1 cross.
Point Intersection(Point a0, Point a1, Point b0, Point b1) {
  const double d = (a1.x - a0.x) * (b1.y - b0.y) - (a1.y - a0.y) * (b1.x - b0.x);
  const double t = ((b0.x - a0.x) * (b1.y - b0.y) - (b0.y - a0.y) * (b1.x - b0.x)) / d;
  return {a0.x + t * (a1.x - a0.x), a0.y + t * (a1.y - a0.y)};
}

::testing::AssertionResult MovesCorners(const VGfloat* m, const Quad& from, const Quad& to,
                                        double tolerance) {
  for (int i = 0; i < 4; ++i) {
    const Point p = Apply(m, from[i]);
    if (!(fabs(p.x - to[i].x) <= tolerance && fabs(p.y - to[i].y) <= tolerance))
      return ::testing::AssertionFailure() << "corner " << i << " goes to (" << p.x << ", " << p.y
                                           << "), expected (" << to[i].x << ", " << to[i].y << ")";
  }
  return ::testing::AssertionSuccess();
}

// The unit square's corners go onto the quad's, and its centre to where the
// quad's diagonals cross: a projective map keeps incidence.
::testing::AssertionResult MovesSquareOntoQuad(const VGfloat* m, const Quad& q, double tolerance) {
  ::testing::AssertionResult corners = MovesCorners(m, kUnitSquare, q, tolerance);
  if (!corners)
    return corners;
  const Point centre = Apply(m, {0.5, 0.5});
  const Point cross = Intersection(q[0], q[3], q[1], q[2]);
  if (!(fabs(centre.x - cross.x) <= tolerance && fabs(centre.y - cross.y) <= tolerance))
    return ::testing::AssertionFailure()
           << "the centre goes to (" << centre.x << ", " << centre.y
           << "), the diagonals cross at (" << cross.x << ", " << cross.y << ")";
  return ::testing::AssertionSuccess();
}

VGUErrorCode SquareToQuad(const Quad& q, VGfloat* m) {
  return vguComputeWarpSquareToQuad(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y,
                                    m);
}

VGUErrorCode QuadToSquare(const Quad& q, VGfloat* m) {
  return vguComputeWarpQuadToSquare(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y,
                                    m);
}

VGUErrorCode QuadToQuad(const Quad& d, const Quad& s, VGfloat* m) {
  return vguComputeWarpQuadToQuad(d[0].x, d[0].y, d[1].x, d[1].y, d[2].x, d[2].y, d[3].x, d[3].y,
                                  s[0].x, s[0].y, s[1].x, s[1].y, s[2].x, s[2].y, s[3].x, s[3].y,
                                  m);
}

// A parallelogram, a trapezoid seen in perspective and a general convex quad.
const Quad kQuads[] = {
    {{{10, 20}, {50, 25}, {5, 60}, {45, 65}}},
    {{{0, 0}, {4, 0.5}, {0.5, 3}, {5, 4}}},
    {{{-3, -2}, {6, -1}, {-2, 5}, {4, 7}}},
};

TEST(VguWarp, UnitSquareToItselfIsTheIdentity) {
  VGfloat m[9];
  ASSERT_EQ(SquareToQuad(kUnitSquare, m), VGU_NO_ERROR);
  const VGfloat identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(m[i], identity[i]) << "element " << i;
}

TEST(VguWarp, ParallelogramGivesTheExactAffineMatrix) {
  VGfloat m[9];
  ASSERT_EQ(SquareToQuad(kQuads[0], m), VGU_NO_ERROR);
  // x' = 10 + 40u - 5v, y' = 20 + 5u + 40v.
  const VGfloat expected[9] = {40, 5, 0, -5, 40, 0, 10, 20, 1};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(m[i], expected[i]) << "element " << i;
}

TEST(VguWarp, SquareToQuadMovesCornersAndCentreOntoTheQuad) {
  for (const Quad& q : kQuads) {
    SCOPED_TRACE(::testing::Message() << "quad from (" << q[0].x << ", " << q[0].y << ")");
    VGfloat m[9];
    ASSERT_EQ(SquareToQuad(q, m), VGU_NO_ERROR);
    EXPECT_TRUE(MovesSquareOntoQuad(m, q, 0.01));
  }
}

TEST(VguWarp, QuadToSquareMovesTheQuadOntoTheSquare) {
  for (const Quad& q : kQuads) {
    SCOPED_TRACE(::testing::Message() << "quad from (" << q[0].x << ", " << q[0].y << ")");
    VGfloat m[9];
    ASSERT_EQ(QuadToSquare(q, m), VGU_NO_ERROR);
    EXPECT_TRUE(MovesCorners(m, q, kUnitSquare, 0.005));
  }
}

TEST(VguWarp, QuadToQuadMovesTheSourceOntoTheDestination) {
  VGfloat m[9];
  ASSERT_EQ(QuadToQuad(kQuads[1], kQuads[2], m), VGU_NO_ERROR);
  EXPECT_TRUE(MovesCorners(m, kQuads[2], kQuads[1], 0.02));
  ASSERT_EQ(QuadToQuad(kQuads[2], kQuads[1], m), VGU_NO_ERROR);
  EXPECT_TRUE(MovesCorners(m, kQuads[1], kQuads[2], 0.02));
}

TEST(VguWarp, QuadOntoItselfIsTheIdentityToFixedPointResolution) {
  const VGfloat identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (const Quad& q : {kQuads[1], kQuads[2]}) {
    VGfloat m[9];
    ASSERT_EQ(QuadToQuad(q, q, m), VGU_NO_ERROR);
    for (int i = 0; i < 9; ++i)
      EXPECT_NEAR(m[i], identity[i], 1e-3) << "element " << i;
  }
}

TEST(VguWarp, DegenerateQuadsAreBadWarpsAndWriteNothing) {
  // Corners 1, 2 and 3 on one line.
  const Quad flat = {{{0, 5}, {1, 1}, {2, 2}, {3, 3}}};
  VGfloat m[9];
  for (VGfloat& v : m)
    v = 99;
  EXPECT_EQ(SquareToQuad(flat, m), VGU_BAD_WARP_ERROR);
  EXPECT_EQ(QuadToSquare(flat, m), VGU_BAD_WARP_ERROR);
  EXPECT_EQ(QuadToQuad(flat, kQuads[1], m), VGU_BAD_WARP_ERROR);
  EXPECT_EQ(QuadToQuad(kQuads[1], flat, m), VGU_BAD_WARP_ERROR);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(m[i], 99) << "element " << i;
}

TEST(VguWarp, MissingOrMisalignedMatrixIsAnIllegalArgument) {
  alignas(4) unsigned char storage[40];
  VGfloat* misaligned = reinterpret_cast<VGfloat*>(storage + 1);
  for (VGfloat* m : {static_cast<VGfloat*>(nullptr), misaligned}) {
    EXPECT_EQ(SquareToQuad(kQuads[1], m), VGU_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(QuadToSquare(kQuads[1], m), VGU_ILLEGAL_ARGUMENT_ERROR);
    EXPECT_EQ(QuadToQuad(kQuads[1], kQuads[2], m), VGU_ILLEGAL_ARGUMENT_ERROR);
  }
  // The argument check comes before the warp is looked at.
  const Quad flat = {{{0, 5}, {1, 1}, {2, 2}, {3, 3}}};
  EXPECT_EQ(QuadToSquare(flat, nullptr), VGU_ILLEGAL_ARGUMENT_ERROR);
}

// Screen-sized quads: their corner products leave the 16.16 range, and the
// warps must still be right. The projective term of the square onto
// (0, 0), (256, 0), (0, 256), (200, 200) is 14336 / 36864 (solved by hand from
// the corner equations).
const Quad kScreenQuads[] = {
    {{{0, 0}, {256, 0}, {0, 256}, {200, 200}}},
    {{{0, 0}, {256, 0}, {0, 256}, {256, 256}}},
    {{{0, 0}, {240, 0}, {0, 320}, {240, 320}}},
    {{{30, 10}, {210, 40}, {5, 300}, {236, 290}}},
    {{{-500, -300}, {700, -250}, {-450, 900}, {650, 800}}},
    {{{0, 0}, {150, 0}, {0, 150}, {120, 120}}},
};

TEST(VguWarp, ScreenSizedSquareToQuadIsRight) {
  VGfloat m[9];
  ASSERT_EQ(SquareToQuad(kScreenQuads[0], m), VGU_NO_ERROR);
  EXPECT_NEAR(m[2], 14336.0 / 36864.0, 1e-4);
  for (const Quad& q : kScreenQuads) {
    SCOPED_TRACE(::testing::Message() << "quad to (" << q[3].x << ", " << q[3].y << ")");
    ASSERT_EQ(SquareToQuad(q, m), VGU_NO_ERROR);
    EXPECT_TRUE(MovesSquareOntoQuad(m, q, 0.05));
  }
}

TEST(VguWarp, ScreenSizedQuadToSquareIsRight) {
  for (const Quad& q : kScreenQuads) {
    SCOPED_TRACE(::testing::Message() << "quad to (" << q[3].x << ", " << q[3].y << ")");
    VGfloat m[9];
    ASSERT_EQ(QuadToSquare(q, m), VGU_NO_ERROR);
    // A ten-thousandth of the square is at most a tenth of a unit of these quads.
    EXPECT_TRUE(MovesCorners(m, q, kUnitSquare, 1e-4));
  }
}

TEST(VguWarp, ScreenSizedQuadToQuadIsRight) {
  for (const Quad& d : kScreenQuads) {
    for (const Quad& s : kScreenQuads) {
      SCOPED_TRACE(::testing::Message() << "(" << s[3].x << ", " << s[3].y << ") onto (" << d[3].x
                                        << ", " << d[3].y << ")");
      VGfloat m[9];
      ASSERT_EQ(QuadToQuad(d, s, m), VGU_NO_ERROR);
      EXPECT_TRUE(MovesCorners(m, s, d, 0.05));
    }
  }
}

}  // namespace
