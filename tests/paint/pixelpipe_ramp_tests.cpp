// Colour ramps: colours at and between stops, hard steps, the three spread
// modes, and the box filter over a footprint against a numerical integral of
// the ramp in double.
#include <vector>

#include "painttest.h"

namespace {

using namespace painttest;

// Offsets must not decrease along a ramp; two stops with the same offset form a hard step.
struct Stop {
  double offset;
  Rgba color;  // straight sRGB
};

// The ramp as drawing sees it, in double.
class ReferenceRamp {
 public:
  // Works on its own copy of the stops, so rounding them below leaves the shared ramp constants
  // alone.
  ReferenceRamp(const std::vector<Stop>& s, int spread, bool premultiplied)
      : stops(s), spreadMode(spread), pre(premultiplied) {
    // The stops as the paint holds them.
    for (Stop& stop : stops) {
      // An offset such as 0.4 is held as 26214 / 65536, slightly less than 0.4. Without this
      // rounding the reference would put the hard step a fraction of a raw unit away from the
      // pipe's.
      stop.offset = D(N(stop.offset));
      stop.color = RgbaOf(ColorOf(stop.color, LV_COLOR_NONLINEAR));
    }
  }

  // Premultiplying happens before the interpolation, and the order matters. Halfway between green
  // at alpha 0.5 and opaque blue, premultiplied stops give (0, 0.25, 0.5, 0.75), while straight
  // ones give (0, 0.5, 0.5, 0.75).
  Rgba StopColor(int i) const {
    Rgba c = stops[i].color;
    if (pre)
      c = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    return c;
  }

  // The colour at t in [0, 1]: linear between the stops around it.
  Rgba At(double t) const {
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
      // The interval is closed below and open above. Two stops at one offset form an empty
      // interval that never matches, so u cannot divide by zero, and at the step itself the later
      // stop wins. t = 1 matches no interval and takes the last stop.
      if (stops[i].offset <= t && t < stops[i + 1].offset) {
        const double u = (t - stops[i].offset) / (stops[i + 1].offset - stops[i].offset);
        return Mix(StopColor(i), StopColor(i + 1), u);
      }
    }
    return StopColor(static_cast<int>(stops.size()) - 1);
  }

  // Maps any parameter to a ramp position from 0 to 1. REPEAT keeps the fraction, so 2.0 becomes
  // 0. REFLECT has a period of 2 and runs back in its second half: 1.25 becomes 0.75, and -0.25
  // becomes 1.75, then 0.25.
  double Spread(double g) const {
    switch (spreadMode) {
      case VG_COLOR_RAMP_SPREAD_PAD:
        return g < 0 ? 0 : g > 1 ? 1 : g;
      case VG_COLOR_RAMP_SPREAD_REPEAT:
        return g - floor(g);
      default: {
        const double h = g - 2 * floor(g / 2);
        return h < 1 ? h : 2 - h;
      }
    }
  }

  // The mean colour over [a, b] of the spread ramp (midpoint rule).
  Rgba Mean(double a, double b) const {
    // Midpoints are exact on linear stretches of the ramp, so the error comes from kinks and
    // jumps. A jump inside one of the 4000 cells costs at most half that cell, 1/8000 of the
    // jump's height.
    const int n = 4000;
    Rgba sum = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
      const Rgba c = At(Spread(a + (b - a) * (i + 0.5) / n));
      sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
    }
    return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
  }

  Rgba Filtered(double g, double f) const {
    if (f == 0)
      return At(Spread(g));
    const Rgba box = Mean(g - f / 2, g + f / 2);
    if (spreadMode == VG_COLOR_RAMP_SPREAD_PAD || f < 0.5)
      return box;
    // From half a period upwards the box result is blended towards the mean of the whole ramp, and
    // from a full period on that mean stands alone. A footprint of 0.6 gives w = 0.2. PAD has no
    // period and keeps the plain box.
    const double w = fmin((f - 0.5) * 2, 1.0);
    return Mix(box, Mean(0, 1), w);
  }

  static Rgba Mix(const Rgba& x, const Rgba& y, double u) {
    return {x.r + (y.r - x.r) * u, x.g + (y.g - x.g) * u, x.b + (y.b - x.b) * u,
            x.a + (y.a - x.a) * u};
  }

 private:
  std::vector<Stop> stops;
  int spreadMode;
  bool pre;
};

// A new paint already has the default black to white stops, so they are cleared before the test's
// own are appended in order.
void LoadRamp(lvPaint& paint, const std::vector<Stop>& stops) {
  paint.ramp.Clear();
  for (const Stop& s : stops)
    paint.ramp.Append(lvGradientStop(N(s.offset), ColorOf(s.color, LV_COLOR_NONLINEAR)));
}

const std::vector<Stop> kDefaultRamp = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}};
// The middle stop is half transparent, so premultiplied and straight interpolation give different
// colours.
const std::vector<Stop> kThreeStops = {{0, {1, 0, 0, 1}}, {0.5, {0, 1, 0, 0.5}}, {1, {0, 0, 1, 1}}};
const std::vector<Stop> kHardStep = {
    {0, {1, 1, 1, 1}}, {0.4, {1, 0, 0, 1}}, {0.4, {0, 0, 1, 1}}, {1, {0, 1, 0, 0.25}}};

struct RampCase {
  const char* name;
  const std::vector<Stop>* stops;
};

const RampCase kRamps[] = {
    {"default", &kDefaultRamp}, {"three stops", &kThreeStops}, {"hard step", &kHardStep}};
const int kSpreads[] = {VG_COLOR_RAMP_SPREAD_PAD, VG_COLOR_RAMP_SPREAD_REPEAT,
                        VG_COLOR_RAMP_SPREAD_REFLECT};

TEST(ColorRamp, PointSamplesFollowTheStopsUnderEverySpreadMode) {
  // 0.3999 and 0.4 fall on either side of the hard step. The values below 0 and above 1 reach the
  // spread modes, and 1 and 2 are the points where a period ends.
  const double gs[] = {-1.3, -0.2, 0, 0.25, 0.3999, 0.4, 0.5, 0.75, 0.999, 1, 1.25, 2, 2.7};
  CheckWatcher checks;
  for (const RampCase& ramp : kRamps) {
    for (int spread : kSpreads) {
      for (bool pre : {true, false}) {
        SCOPED_TRACE(::testing::Message() << ramp.name << " spread 0x" << std::hex << spread
                                          << (pre ? " premultiplied" : " straight"));
        lvPaint paint;
        LoadRamp(paint, *ramp.stops);
        paint.spreadMode = spread;
        paint.rampPremultiplied = pre;
        lvPixelPipe pipe;
        pipe.SetPaint(&paint);
        const ReferenceRamp reference(*ramp.stops, spread, pre);
        for (double g : gs) {
          SCOPED_TRACE(::testing::Message() << "g " << g);
          const lvColor c = pipe.ColorRamp(N(g), lvNumber::Zero);
          // The result stays in the stops' nonlinear space; the flags differ by 2 depending on
          // whether the ramp was premultiplied.
          EXPECT_EQ(c.GetFlags(), pre ? 3 : 1);
          EXPECT_RGBA_NEAR(RgbaOf(c), reference.Filtered(D(N(g)), 0), 3e-4);
        }
      }
    }
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST(ColorRamp, SpreadModesMapTheNamedPoints) {
  // Default ramp: the grey level is the ramp position.
  struct Case {
    int spread;
    double g;
    double grey;
  };
  // At exactly 1.0 REFLECT is still at the far end of the ramp, while REPEAT at a whole number has
  // already gone back to the start.
  const Case cases[] = {
      {VG_COLOR_RAMP_SPREAD_REPEAT, 2.0, 0.0},     {VG_COLOR_RAMP_SPREAD_REPEAT, 1.25, 0.25},
      {VG_COLOR_RAMP_SPREAD_REFLECT, 1.0, 1.0},    {VG_COLOR_RAMP_SPREAD_REFLECT, 1.25, 0.75},
      {VG_COLOR_RAMP_SPREAD_REFLECT, -0.25, 0.25}, {VG_COLOR_RAMP_SPREAD_PAD, 7.0, 1.0},
      {VG_COLOR_RAMP_SPREAD_PAD, -7.0, 0.0},
  };
  for (const Case& c : cases) {
    lvPaint paint;
    paint.spreadMode = c.spread;
    lvPixelPipe pipe;
    pipe.SetPaint(&paint);
    const lvColor color = pipe.ColorRamp(N(c.g), lvNumber::Zero);
    SCOPED_TRACE(::testing::Message() << c.spread << " " << c.g);
    EXPECT_RGBA_NEAR(RgbaOf(color), (Rgba{c.grey, c.grey, c.grey, 1}), 1.0 / 65536);
  }
}

TEST(ColorRamp, BoxFilterAveragesTheRampOverTheFootprint) {
  const double gs[] = {-0.8, -0.05, 0.1, 0.38, 0.42, 0.5, 0.97, 1.02, 1.6, 3.3};
  // The first three widths are below one half and use the box alone. For REPEAT and REFLECT 0.6
  // mixes in a fifth of the mean colour, and 1.0 and 2.5 use the mean alone.
  const double fs[] = {0.01, 0.1, 0.3, 0.6, 1.0, 2.5};
  CheckWatcher checks;
  for (const RampCase& ramp : kRamps) {
    for (int spread : kSpreads) {
      for (bool pre : {true, false}) {
        SCOPED_TRACE(::testing::Message() << ramp.name << " spread 0x" << std::hex << spread
                                          << (pre ? " premultiplied" : " straight"));
        lvPaint paint;
        LoadRamp(paint, *ramp.stops);
        paint.spreadMode = spread;
        paint.rampPremultiplied = pre;
        lvPixelPipe pipe;
        pipe.SetPaint(&paint);
        const ReferenceRamp reference(*ramp.stops, spread, pre);
        for (double g : gs) {
          for (double f : fs) {
            SCOPED_TRACE(::testing::Message() << "g " << g << " f " << f);
            const lvColor c = pipe.ColorRamp(N(g), N(f));
            EXPECT_EQ(c.GetFlags(), pre ? 3 : 1);
            EXPECT_RGBA_NEAR(RgbaOf(c), reference.Filtered(D(N(g)), D(N(f))), 1e-3);
          }
        }
      }
    }
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST(ColorRamp, NarrowFootprintsOfLongGradientsKeepTheirPrecision) {
  // A footprint of a few raw units is what a gradient some ten thousand
  // pixels long has; near stops and period ends the box straddles them.
  const int32_t footprints[] = {1, 2, 3, 33, 65};
  // 0.4 and 0.5 are stop offsets, the whole numbers are period ends, and 0.1 and 0.77 lie clear of
  // both.
  const double gs[] = {0.1, 0.4, 0.5, 0.77, 1.0, 2.0, -1.0};
  CheckWatcher checks;
  for (const RampCase& ramp : kRamps) {
    for (int spread : kSpreads) {
      SCOPED_TRACE(::testing::Message() << ramp.name << " spread 0x" << std::hex << spread);
      lvPaint paint;
      LoadRamp(paint, *ramp.stops);
      paint.spreadMode = spread;
      lvPixelPipe pipe;
      pipe.SetPaint(&paint);
      // The paint's rampPremultiplied is left at its default here, which has to match the true
      // passed to the reference.
      const ReferenceRamp reference(*ramp.stops, spread, true);
      for (double g0 : gs) {
        for (int32_t f : footprints) {
          // Half of the widest box is 32 raw units, so a shift of 40 moves it clear of the stop
          // while shifts of 0 and 1 leave it across or at the edge.
          for (int32_t shift : {-40, -1, 0, 1, 40}) {
            const lvNumber g = lvNumber::FromRaw(N(g0).Raw() + shift);
            SCOPED_TRACE(::testing::Message() << std::dec << "g raw " << g.Raw() << " f raw " << f);
            const lvColor c = pipe.ColorRamp(g, lvNumber::FromRaw(f));
            // The box [g - f/2, g + f/2] with f/2 truncated to whole raw units.
            const double a = (g.Raw() - f / 2) / 65536.0;
            // The box keeps its full width although its lower half is truncated: with f = 3 it
            // runs from one unit below g to two above. Mean is called directly because Filtered
            // would centre the box exactly.
            const Rgba expected = reference.Mean(a, a + f / 65536.0);
            EXPECT_RGBA_NEAR(RgbaOf(c), expected, 2e-3);
          }
        }
      }
    }
  }
  EXPECT_FALSE(checks.Failed()) << checks.Text();
}

TEST(ColorRamp, WideFootprintsOfRepeatingRampsGiveTheMeanColour) {
  for (int spread : {VG_COLOR_RAMP_SPREAD_REPEAT, VG_COLOR_RAMP_SPREAD_REFLECT}) {
    lvPaint paint;
    paint.spreadMode = spread;
    lvPixelPipe pipe;
    pipe.SetPaint(&paint);
    for (double g : {-3.7, 0.0, 0.3, 11.1}) {
      for (double f : {1.0, 1.5, 40.0}) {
        // From a footprint of one period upwards the position no longer matters, and the answer is
        // the ramp's mean, grey 0.5.
        const lvColor c = pipe.ColorRamp(N(g), N(f));
        SCOPED_TRACE(::testing::Message() << spread << " " << g << " " << f);
        EXPECT_RGBA_NEAR(RgbaOf(c), (Rgba{0.5, 0.5, 0.5, 1}), 2.0 / 65536);
      }
    }
  }
}

TEST(ColorRamp, FootprintsReachingPastTheNumberRangeStayMeaningful) {
  lvPaint paint;
  lvPixelPipe pipe;
  pipe.SetPaint(&paint);
  for (double g : {20000.0, -20000.0, 0.5}) {
    SCOPED_TRACE(g);
    paint.spreadMode = VG_COLOR_RAMP_SPREAD_PAD;
    // Half of this footprint is about 16384, so around g = 20000 the upper edge is near 36384,
    // past the largest 16.16 value. An edge that wrapped round would turn up on the wrong side of
    // the ramp.
    const lvColor padded = pipe.ColorRamp(N(g), lvNumber::Max);
    // Almost all of a box 32768 wide lies beyond the ramp end g is nearer to.
    const double share = g > 1 ? 1.0 : g < 0 ? 0.0 : 0.5;
    EXPECT_RGBA_NEAR(RgbaOf(padded), (Rgba{share, share, share, 1}), 1e-3);
    paint.spreadMode = VG_COLOR_RAMP_SPREAD_REPEAT;
    const lvColor repeated = pipe.ColorRamp(N(g), lvNumber::Max);
    EXPECT_RGBA_NEAR(RgbaOf(repeated), (Rgba{0.5, 0.5, 0.5, 1}), 1e-3);
  }
}

TEST(ColorRamp, IntegralOverAPartOfTheRampIsTheTrapezoidArea) {
  lvPaint paint;
  LoadRamp(paint, kThreeStops);
  lvPixelPipe pipe;
  pipe.SetPaint(&paint);
  const ReferenceRamp reference(kThreeStops, VG_COLOR_RAMP_SPREAD_PAD, true);
  // The pairs include the whole ramp, a span across the middle stop, and three empty spans, among
  // them one at either end of the ramp.
  const double bounds[][2] = {{0, 1},     {0.1, 0.2}, {0.25, 0.75}, {0.5, 1},
                              {0.6, 0.6}, {1, 1},     {0, 0}};
  for (const auto& ab : bounds) {
    const Rgba mean = reference.Mean(ab[0], ab[1]);
    const double w = ab[1] - ab[0];
    const lvColor c = pipe.IntegrateColorRamp(N(ab[0]), N(ab[1]));
    SCOPED_TRACE(::testing::Message() << ab[0] << " " << ab[1]);
    // The pipe returns the area and not the mean, so the mean is multiplied by the width. Over 0.5
    // to 1 premultiplied green falls from 0.5 to 0 and has area 0.125, blue has 0.25 and alpha
    // 0.375; an empty span gives zero.
    EXPECT_RGBA_NEAR(RgbaOf(c), (Rgba{mean.r * w, mean.g * w, mean.b * w, mean.a * w}), 2e-4);
  }
}

}  // namespace
