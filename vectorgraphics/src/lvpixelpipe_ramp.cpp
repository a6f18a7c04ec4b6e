// The colour ramp of a gradient paint, point-sampled or box-filtered over the
// pixel's footprint.
//
// The box filter integrates the ramp by trapezoids between its stops, in 64
// bits so that the narrow footprints of long gradients keep their precision;
// whole periods of the repeating spread modes are counted by multiplication
// with the mean colour, so a pixel costs at most three integrals whatever its
// width.
#include <VG/openvg.h>

#include "lvdebug.h"
#include "lvpixelpipe.h"

namespace {

lvNumber Clamp01(lvNumber v) {
  return lvClamp(v, lvNumber::Zero, lvNumber::One);
}

int64_t WrapAdd64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// A raw 64-bit parameter clamped into [0, 1].
lvNumber NumberIn01(int64_t raw) {
  return lvNumber::FromRaw(static_cast<int32_t>(raw < 0 ? 0 : raw > 65536 ? 65536 : raw));
}

// out += colour x length x scale, per channel, exact in 64 bits (length in
// raw units).
void AddProduct(int64_t out[4], const lvColor& c, int64_t length, int scale) {
  const int64_t l = length * scale;
  out[0] = WrapAdd64(out[0], c.r.RawWide() * l);
  out[1] = WrapAdd64(out[1], c.g.RawWide() * l);
  out[2] = WrapAdd64(out[2], c.b.RawWide() * l);
  out[3] = WrapAdd64(out[3], c.a.RawWide() * l);
}

// out += part x count.
void AddWide(int64_t out[4], const int64_t part[4], int64_t count) {
  for (int i = 0; i < 4; ++i)
    out[i] = WrapAdd64(out[i], static_cast<int64_t>(static_cast<uint64_t>(part[i]) *
                                                    static_cast<uint64_t>(count)));
}

// v / d rounded to nearest (d > 0), held in the number range.
lvNumber DivideRounded(int64_t v, int64_t d) {
  const int64_t q = v >= 0 ? (v + d / 2) / d : -((d / 2 - v) / d);
  return lvSatFromWide(q);
}

lvColor ColorFromWide(const int64_t wide[4], int64_t divisor, int flags) {
  return lvColor(DivideRounded(wide[0], divisor), DivideRounded(wide[1], divisor),
                 DivideRounded(wide[2], divisor), DivideRounded(wide[3], divisor), flags);
}

}  // namespace

lvColor lvPixelPipe::StopColor(const lvArray2<lvGradientStop>& ramp, int index, bool premultiply) {
  DEBUGCHK_LINE(index >= 0 && index < ramp.Size(), 645);
  lvColor c = ramp[index].color;
  DEBUGCHK_LINE(c.GetFlags() == LV_COLOR_NONLINEAR, 647);
  if (premultiply)
    c.Premultiply();
  return c;
}

int lvPixelPipe::WorkingFlags() const {
  return paint->rampPremultiplied ? (LV_COLOR_NONLINEAR | LV_COLOR_PREMULTIPLIED)
                                  : LV_COLOR_NONLINEAR;
}

// The colour at g within interval i of the ramp (offset[i] <= g).
lvColor lvPixelPipe::InterpolatedStop(int i, lvNumber g) const {
  const lvArray2<lvGradientStop>& ramp = paint->ramp;
  const bool pre = paint->rampPremultiplied != 0;
  const lvNumber start = ramp[i].offset;
  const lvNumber t = Clamp01((g - start) / (ramp[i + 1].offset - start));
  return StopColor(ramp, i, pre) * (lvNumber::One - t) + StopColor(ramp, i + 1, pre) * t;
}

lvColor lvPixelPipe::UnfilteredRamp(lvNumber g) const {
  const lvArray2<lvGradientStop>& ramp = paint->ramp;
  switch (paint->spreadMode) {
    case VG_COLOR_RAMP_SPREAD_PAD:
      g = Clamp01(g);
      break;
    case VG_COLOR_RAMP_SPREAD_REFLECT: {
      const lvNumber h = lvNumberMod(g, lvNumber::Two);
      g = h < lvNumber::One ? h : lvNumber::Two - h;
      break;
    }
    default:
      DEBUGCHK_LINE(paint->spreadMode == VG_COLOR_RAMP_SPREAD_REPEAT, 738);
      g = g - g.Floor();
      break;
  }
  DEBUGCHK_LINE(g >= lvNumber::Zero && g <= lvNumber::One, 742);
  for (int i = 0; i + 1 < ramp.Size(); ++i) {
    if (ramp[i].offset <= g && g < ramp[i + 1].offset) {
      DEBUGCHK_LINE(ramp[i].offset < ramp[i + 1].offset, 750);
      return InterpolatedStop(i, g);
    }
  }
  return StopColor(ramp, ramp.Size() - 1, paint->rampPremultiplied != 0);
}

void lvPixelPipe::IntegrateWide(lvNumber a, lvNumber b, int64_t out[4]) const {
  const lvArray2<lvGradientStop>& ramp = paint->ramp;
  DEBUGCHK_LINE(a <= b, 655);
  DEBUGCHK_LINE(a >= lvNumber::Zero && a <= lvNumber::One, 656);
  DEBUGCHK_LINE(b >= lvNumber::Zero && b <= lvNumber::One, 657);
  DEBUGCHK_LINE(ramp.Size() >= 2, 658);
  out[0] = out[1] = out[2] = out[3] = 0;
  // Each interval contributes the trapezoid over its part of [a, b] alone:
  // no large areas are subtracted from each other, so a narrow footprint
  // keeps its precision after the division by its width.
  for (int i = 0; i + 1 < ramp.Size(); ++i) {
    const lvNumber lo = lvMaxNumber(a, ramp[i].offset);
    const lvNumber hi = lvMinNumber(b, ramp[i + 1].offset);
    if (lo >= hi)
      continue;
    DEBUGCHK_LINE(ramp[i].offset < ramp[i + 1].offset, 671);
    // At the interval's own ends the interpolation gives its stop colours.
    const bool pre = paint->rampPremultiplied != 0;
    const lvColor cl = lo == ramp[i].offset ? StopColor(ramp, i, pre) : InterpolatedStop(i, lo);
    const lvColor ch =
        hi == ramp[i + 1].offset ? StopColor(ramp, i + 1, pre) : InterpolatedStop(i, hi);
    const lvColor sum = cl + ch;
    AddProduct(out, sum, (hi - lo).RawWide(), 1);
  }
}

lvColor lvPixelPipe::IntegrateColorRamp(lvNumber a, lvNumber b) const {
  int64_t wide[4];
  IntegrateWide(a, b, wide);
  return ColorFromWide(wide, int64_t(1) << 17, WorkingFlags());
}

void lvPixelPipe::IntegratePeriod(int64_t period, lvNumber x, lvNumber y, int64_t out[4]) const {
  // Odd periods of a reflected ramp run backwards.
  if (paint->spreadMode == VG_COLOR_RAMP_SPREAD_REFLECT && (period & 1))
    IntegrateWide(lvNumber::One - y, lvNumber::One - x, out);
  else
    IntegrateWide(x, y, out);
}

lvColor lvPixelPipe::ColorRamp(lvNumber g, lvNumber f) const {
  DEBUGCHK_LINE(paint != NULL, 718);
  DEBUGCHK_LINE(f >= lvNumber::Zero, 719);
  if (f <= lvNumber::Zero)
    return UnfilteredRamp(g);

  const lvNumber one = lvNumber::One;
  const lvNumber zero = lvNumber::Zero;
  const lvArray2<lvGradientStop>& ramp = paint->ramp;
  const bool pre = paint->rampPremultiplied != 0;
  // The box [a, b] in raw units, 64-bit so that it may reach past the number
  // range; b - a is f exactly, also for an odd raw word of f.
  const int64_t kOneRaw = 65536;
  const int64_t a = g.RawWide() - (f.RawWide() >> 1);
  const int64_t b = a + f.RawWide();
  int64_t sum[4] = {0, 0, 0, 0};
  int64_t part[4];
  int64_t mean[4] = {0, 0, 0, 0};
  const bool periodic = paint->spreadMode != VG_COLOR_RAMP_SPREAD_PAD;

  if (!periodic) {
    // Beyond the ends the first and last stop colours extend.
    if (a < 0)
      AddProduct(sum, StopColor(ramp, 0, pre), (b < 0 ? b : 0) - a, 2);
    if (b > kOneRaw)
      AddProduct(sum, StopColor(ramp, ramp.Size() - 1, pre), b - (a > kOneRaw ? a : kOneRaw), 2);
    IntegrateWide(NumberIn01(a), NumberIn01(b), part);
    AddWide(sum, part, 1);
  } else {
    DEBUGCHK_LINE(paint->spreadMode == VG_COLOR_RAMP_SPREAD_REPEAT ||
                      paint->spreadMode == VG_COLOR_RAMP_SPREAD_REFLECT,
                  804);
    // The partial periods at both ends; whole periods between them count
    // as the mean colour of one period each.
    IntegrateWide(zero, one, mean);
    const int64_t fa = a >> 16;
    const int64_t fb = b >> 16;
    const lvNumber ta = lvNumber::FromRaw(static_cast<int32_t>(a - fa * kOneRaw));
    const lvNumber tb = lvNumber::FromRaw(static_cast<int32_t>(b - fb * kOneRaw));
    if (fa == fb) {
      IntegratePeriod(fa, ta, tb, part);
      AddWide(sum, part, 1);
    } else {
      IntegratePeriod(fa, ta, one, part);
      AddWide(sum, part, 1);
      IntegratePeriod(fb, zero, tb, part);
      AddWide(sum, part, 1);
      AddWide(sum, mean, fb - fa - 1);
    }
  }

  // The integral is in units of 2^-33 and f in 2^-16: the mean colour's raw
  // word is the integral divided by 2 f.
  lvColor c = ColorFromWide(sum, 2 * f.RawWide(), WorkingFlags());
  c.Clamp();
  if (periodic && f >= lvNumber::Half) {
    // Wide footprints fade into the mean colour of a period.
    const lvNumber w = lvMinNumber((f - lvNumber::Half) * lvNumber::Two, one);
    return ColorFromWide(mean, int64_t(1) << 17, WorkingFlags()) * w + c * (one - w);
  }
  return c;
}
