// Gradient parameter and footprint of linear and radial gradients against the
// geometric formulas evaluated in double.
#include <utility>

#include "painttest.h"

namespace {

using namespace painttest;

// The upper two rows of a surface-to-paint matrix: x' = m00 x + m01 y + m02, and y' likewise from
// the second row. MatrixOf adds the bottom row 0, 0, 1.
struct Affine {
  double m00, m01, m02, m10, m11, m12;
};

lvMatrix3 MatrixOf(const Affine& a) {
  return lvMatrix3(N(a.m00), N(a.m01), N(a.m02), N(a.m10), N(a.m11), N(a.m12), lvNumber::Zero,
                   lvNumber::Zero, lvNumber::One);
}

// The matrix as the pipe holds it, back in double.
Affine Quantised(const Affine& a) {
  // An entry such as 0.8 has no exact 16.16 value, and its error grows with the coordinate it
  // multiplies. References built on the rounded entries keep that error out of the comparison.
  const lvMatrix3 m = MatrixOf(a);
  return {D(m[0][0]), D(m[0][1]), D(m[0][2]), D(m[1][0]), D(m[1][1]), D(m[1][2])};
}

const Affine kIdentity = {1, 0, 0, 0, 1, 0};

class GradientTest : public ::testing::Test {
 protected:
  // Binds the paint and the matrix. Tests also alter the paint's geometry after this call and
  // expect the next gradient call to use the new values, so the pipe must not keep a stale copy.
  void Load(const Affine& m) {
    pipe.SetPaint(&paint);
    pipe.SetSurfaceToPaintMatrix(MatrixOf(m));
  }
  lvPaint paint;
  lvPixelPipe pipe;
  CheckWatcher checks;
};

// End points in paint space, and the matrix that takes surface points there.
struct LinearCase {
  double x0, y0, x1, y1;
  Affine m;
};

TEST_F(GradientTest, LinearParameterIsTheProjectionOntoTheGradientVector) {
  const LinearCase cases[] = {
      {0, 0, 100, 0, kIdentity},
      {10, 20, 30, 60, kIdentity},
      {-5, 3, 7, -9, {0.5, 0, 3, 0, 2, -4}},
      {0, 0, 40, 40, {0.8, -0.6, 10, 0.6, 0.8, -20}},
      {100, 100, 1100, 100, {1, 0.25, 0, 0, 1, 0}},
      {0, 0, 2, 1, {4, 0, 0, 0, 4, 0}},
      // End points further apart than the number range reaches.
      {-30000, 0, 30000, 0, kIdentity},
      {-20000, 25000, 20000, -25000, {2, 0, 0, 0, 2, 0}},
  };
  const double points[][2] = {{0.5, 0.5}, {13.5, 40.5}, {60.5, 2.5}, {-20.5, 7.5}, {3.5, 99.5}};
  for (const LinearCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    paint.linearStart = lvVector2(N(c.x0), N(c.y0));
    paint.linearEnd = lvVector2(N(c.x1), N(c.y1));
    Load(c.m);
    const Affine q = Quantised(c.m);
    // The end points come straight from the case without a trip through lvNumber. That is right as
    // long as they are whole numbers, as they are in this table; fractional ones would need the
    // same rounding as the matrix.
    const double ux = c.x1 - c.x0;
    const double uy = c.y1 - c.y0;
    const double uu = ux * ux + uy * uy;
    for (const auto& pt : points) {
      // (px, py) is the sample in paint space relative to the start point, and g its projection
      // onto the gradient vector divided by that vector's squared length. For (10, 20) to (30, 60)
      // and the sample (60.5, 2.5), p is (50.5, -17.5), u is (20, 40), and g is (1010 - 700) /
      // 2000 = 0.155.
      const double px = q.m00 * pt[0] + q.m01 * pt[1] + q.m02 - c.x0;
      const double py = q.m10 * pt[0] + q.m11 * pt[1] + q.m12 - c.y0;
      const double g = (px * ux + py * uy) / uu;
      // The change of g for one surface pixel in x and in y, by the chain rule through the matrix
      // columns; the translation drops out. The footprint is the length of this vector: 100 /
      // 10000 = 0.01 for the first case.
      const double gx = (ux * q.m00 + uy * q.m10) / uu;
      const double gy = (ux * q.m01 + uy * q.m11) / uu;
      lvNumber pg, pf;
      pipe.LinearGradient(N(pt[0]), N(pt[1]), pg, pf);
      EXPECT_NEAR(D(pg), g, 2e-3 * (1 + fabs(g)));
      EXPECT_NEAR(D(pf), sqrt(gx * gx + gy * gy), 2e-4 + 2e-3 * sqrt(gx * gx + gy * gy));
    }
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST_F(GradientTest, LinearOverTwoHundredFiftySixPixelsStepsByOneOverTwoFiftySix) {
  paint.linearStart = lvVector2(lvNumber::Zero, lvNumber::Zero);
  paint.linearEnd = lvVector2(lvNumber::TwoFiftySix, lvNumber::Zero);
  Load(kIdentity);
  // Steps of 15 end at 255, so both the first and the last pixel are among the samples.
  for (int x = 0; x < 256; x += 15) {
    lvNumber g, f;
    pipe.LinearGradient(lvNumber::FromInt(x) + lvNumber::Half, lvNumber::Half, g, f);
    // (x + 0.5) / 256 is exact in 16.16.
    EXPECT_EQ(g.Raw(), (2 * x + 1) * 128) << x;
    // One pixel in 256 is 1/256 of the ramp, which is exactly 256 raw units.
    EXPECT_EQ(f.Raw(), 256) << x;
  }
}

TEST_F(GradientTest, LongLinearGradientsKeepTheirParameterPrecise) {
  struct Case {
    double x1, y1;
  };
  for (const Case& c : {Case{20000, 0}, Case{12000, 16000}, Case{-30000, 5}}) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1);
    paint.linearStart = lvVector2(lvNumber::Zero, lvNumber::Zero);
    paint.linearEnd = lvVector2(N(c.x1), N(c.y1));
    // The scale of 100 carries the last sample to x = 29950, close to the top of the 16.16 range.
    // Products of such a coordinate with an end point such as 20000 lie far beyond that range, so
    // they need wider intermediates.
    Load({100, 0, 0, 0, 100, 0});
    const double uu = c.x1 * c.x1 + c.y1 * c.y1;
    for (double x : {0.5, 50.5, 120.5, 299.5}) {
      const double px = 100 * x, py = 100 * 60.5;
      lvNumber g, f;
      pipe.LinearGradient(N(x), N(60.5), g, f);
      EXPECT_NEAR(D(g), (px * c.x1 + py * c.y1) / uu, 1e-4) << x;
      // The footprint is 100 divided by the gradient's length, 0.005 or about 328 raw units for a
      // length of 20000. The tolerance is little more than one raw unit, since a relative error
      // here would carry over to the ramp filter.
      EXPECT_NEAR(D(f), 100 * sqrt(uu) / uu, 2e-5) << x;
    }
  }
}

TEST_F(GradientTest, CoincidentEndPointsOrNoRadiusGiveTheEndOfTheRamp) {
  // With equal end points the projection would divide by zero. The expected answer is parameter
  // one with no footprint, which selects the last stop without filtering.
  paint.linearStart = paint.linearEnd = lvVector2(N(5), N(5));
  Load(kIdentity);
  lvNumber g, f;
  pipe.LinearGradient(N(1.5), N(9.5), g, f);
  EXPECT_EQ(g, lvNumber::One);
  EXPECT_EQ(f, lvNumber::Zero);
  for (double r : {0.0, -3.0}) {
    // A zero and a negative radius count alike as no circle.
    paint.radialRadius = N(r);
    pipe.RadialGradient(N(1.5), N(9.5), g, f);
    EXPECT_EQ(g, lvNumber::One) << r;
    EXPECT_EQ(f, lvNumber::Zero) << r;
  }
}

// Circle centre, focus and radius in paint space, with the surface-to-paint matrix.
struct RadialCase {
  double cx, cy, fx, fy, r;
  Affine m;
};

// The radial gradient parameter at paint-space point (px, py), the focus
// pulled inside the circle as the pipe does.
double RadialReference(const RadialCase& c, double px, double py) {
  double fx = c.fx - c.cx;
  double fy = c.fy - c.cy;
  const double limit = 0xFFBE / 65536.0 * c.r;
  const double len = sqrt(fx * fx + fy * fy);
  // Holding the focus at no more than about 0.999 of the radius keeps the divisor r^2 - |f|^2
  // positive; at the limit it is still about 0.002 r^2.
  if (len > limit) {
    fx *= limit / len;
    fy *= limit / len;
  }
  const double dx = px - c.cx - fx;
  const double dy = py - c.cy - fy;
  const double cross = dx * fy - dy * fx;
  // Since the focus lies inside the circle, this is never negative in exact arithmetic, and fabs
  // merely guards against rounding. With the focus at the centre the cross term vanishes and the
  // result is distance over radius: (10.5, 70.5) against centre (50, 50) and radius 40 gives 44.5
  // / 40, about 1.11.
  const double disc = c.r * c.r * (dx * dx + dy * dy) - cross * cross;
  return (fx * dx + fy * dy + sqrt(fabs(disc))) / (c.r * c.r - (fx * fx + fy * fy));
}

TEST_F(GradientTest, RadialParameterFollowsTheFocalCircleFormula) {
  const RadialCase cases[] = {
      {50, 50, 50, 50, 40, kIdentity},
      {50, 50, 60, 45, 40, kIdentity},
      {0, 0, -3, 2, 10, {0.5, 0, -20, 0, 0.5, -20}},
      {20, 10, 20, 10, 16, {0.8, -0.6, 0, 0.6, 0.8, 0}},
      {0, 0, 12, -3, 20, {1, 0, -40, 0, 1, -40}},
      {0, 0, 0, 0, 300, {3, 0, 0, 0, 3, 0}},
  };
  const double points[][2] = {{50.5, 50.5}, {10.5, 70.5}, {33.5, 2.5}, {75.5, 60.5}, {5.5, 5.5}};
  for (const RadialCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "centre " << c.cx << "," << c.cy << " focus " << c.fx
                                      << "," << c.fy << " r " << c.r);
    paint.radialCenter = lvVector2(N(c.cx), N(c.cy));
    paint.radialFocus = lvVector2(N(c.fx), N(c.fy));
    paint.radialRadius = N(c.r);
    Load(c.m);
    const Affine q = Quantised(c.m);
    for (const auto& pt : points) {
      SCOPED_TRACE(::testing::Message() << "at " << pt[0] << "," << pt[1]);
      // Evaluates the reference at a surface point, so that the differences below are taken per
      // surface pixel and include the matrix.
      auto at = [&](double sx, double sy) {
        return RadialReference(c, q.m00 * sx + q.m01 * sy + q.m02, q.m10 * sx + q.m11 * sy + q.m12);
      };
      const double g = at(pt[0], pt[1]);
      // The slopes come from central differences instead of a closed form. This works because no
      // sample lies on a focus, where the parameter has a kink; a new case should keep its samples
      // well clear of it.
      const double h = 1e-4;
      const double gx = (at(pt[0] + h, pt[1]) - at(pt[0] - h, pt[1])) / (2 * h);
      const double gy = (at(pt[0], pt[1] + h) - at(pt[0], pt[1] - h)) / (2 * h);
      const double f = sqrt(gx * gx + gy * gy);
      lvNumber pg, pf;
      pipe.RadialGradient(N(pt[0]), N(pt[1]), pg, pf);
      EXPECT_NEAR(D(pg), g, 3e-3 * (1 + fabs(g)));
      // The squares of the footprint's components keep 16 fraction bits.
      EXPECT_NEAR(D(pf) * D(pf), f * f, 3.0 / 65536 + 2e-2 * f * f);
    }
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST_F(GradientTest, FocusOutsideTheCircleIsDrawnFromJustInsideIt) {
  // Pulling the focus in takes 16.16 steps: the limit 0.99899 r truncated, the
  // ratio limit / |fc| truncated, each coordinate times the ratio floored.
  const double raw = 65536.0;
  // The offset (60, 25) has length 65 against a radius of 20. The limit is about 19.98, the ratio
  // about 0.3074, and the focus ends up near (18.44, 7.68) from the centre.
  const double r = 20;
  const double fx = 60, fy = 25;
  const double limit = floor(0xFFBE * r) / raw;
  const double len = floor(sqrt(fx * fx + fy * fy) * raw + 0.5) / raw;
  const double ratio = trunc(limit / len * raw) / raw;
  const lvVector2 pulled(lvNumber::FromRaw(static_cast<int32_t>(floor(fx * ratio * raw))),
                         lvNumber::FromRaw(static_cast<int32_t>(floor(fy * ratio * raw))));
  paint.radialCenter = lvVector2(N(30), N(30));
  paint.radialRadius = N(r);
  Load(kIdentity);
  for (const auto& pt :
       {std::make_pair(5.5, 5.5), std::make_pair(48.5, 40.5), std::make_pair(30.5, 70.5)}) {
    lvNumber outerG, outerF, innerG, innerF;
    // The two calls differ in the focus alone. The steps above round downwards, so the pulled
    // focus does not exceed the limit, and both calls have to agree to the last raw unit.
    paint.radialFocus = lvVector2(N(30 + fx), N(30 + fy));
    pipe.RadialGradient(N(pt.first), N(pt.second), outerG, outerF);
    paint.radialFocus = paint.radialCenter + pulled;
    pipe.RadialGradient(N(pt.first), N(pt.second), innerG, innerF);
    EXPECT_EQ(outerG.Raw(), innerG.Raw());
    EXPECT_EQ(outerF.Raw(), innerF.Raw());
  }
}

TEST_F(GradientTest, RadialAtTheFocusHasNoFootprint) {
  paint.radialCenter = paint.radialFocus = lvVector2(N(10.5), N(10.5));
  paint.radialRadius = N(8);
  Load(kIdentity);
  lvNumber g, f;
  // At the focus the square root in the formula is zero, and the slope would divide by it. The
  // parameter is zero there and the footprint is defined as zero too.
  pipe.RadialGradient(N(10.5), N(10.5), g, f);
  EXPECT_EQ(g, lvNumber::Zero);
  EXPECT_EQ(f, lvNumber::Zero);
}

TEST_F(GradientTest, RadialWithATinyRadiusStaysFiniteAndInRange) {
  // r^2 vanishes in 16.16 while the exact squares still differ.
  paint.radialCenter = lvVector2(N(4), N(4));
  paint.radialFocus = lvVector2(N(4), N(4));
  // Three raw units are about 0.000046. The sample is 5.52 away, so the true parameter is near
  // 120,600 and the footprint near 21,800; both are expected to stop at 0x3FFFFFFF, just under
  // 16384.
  paint.radialRadius = lvNumber::FromRaw(3);
  Load(kIdentity);
  lvNumber g, f;
  pipe.RadialGradient(N(9.5), N(4.5), g, f);
  EXPECT_EQ(g.Raw(), 0x3FFFFFFF);
  EXPECT_EQ(f.Raw(), 0x3FFFFFFF);
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

}  // namespace
