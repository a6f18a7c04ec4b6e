// The colour ramp of a gradient paint, point-sampled or box-filtered over the
// pixel's footprint.
//
// The box filter integrates the ramp by trapezoids between its stops; whole
// periods of the repeating spread modes are counted by multiplication with the
// mean colour, so a pixel costs at most three integrals whatever its width.
#include <VG/openvg.h>

#include "lvdebug.h"
#include "lvpixelpipe.h"

namespace {

lvNumber Clamp01(lvNumber v) {
  return lvClamp(v, lvNumber::Zero, lvNumber::One);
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

lvColor lvPixelPipe::IntegrateColorRamp(lvNumber a, lvNumber b) const {
  const lvArray2<lvGradientStop>& ramp = paint->ramp;
  const bool pre = paint->rampPremultiplied != 0;
  DEBUGCHK_LINE(a <= b, 655);
  DEBUGCHK_LINE(a >= lvNumber::Zero && a <= lvNumber::One, 656);
  DEBUGCHK_LINE(b >= lvNumber::Zero && b <= lvNumber::One, 657);
  DEBUGCHK_LINE(ramp.Size() >= 2, 658);
  const lvNumber zero = lvNumber::Zero;
  lvColor sum(zero, zero, zero, zero, WorkingFlags());
  if (a == lvNumber::One || b == zero)
    return sum;

  const int last = ramp.Size() - 1;
  int i = 0;
  while (i < last && !(ramp[i].offset <= a && a < ramp[i + 1].offset))
    ++i;
  if (i < last) {
    DEBUGCHK_LINE(ramp[i].offset < ramp[i + 1].offset, 671);
    // The part of the first interval that lies before a.
    const lvColor ca = InterpolatedStop(i, a);
    sum -= (StopColor(ramp, i, pre) + ca) * (lvNumber::Half * (a - ramp[i].offset));
  }
  for (; i < last; ++i) {
    const lvNumber start = ramp[i].offset;
    const lvNumber end = ramp[i + 1].offset;
    DEBUGCHK_LINE(start <= end, 688);
    const lvColor next = StopColor(ramp, i + 1, pre);
    sum += (StopColor(ramp, i, pre) + next) * (lvNumber::Half * (end - start));
    if (start <= b && b < end) {
      // The part of the last interval that lies beyond b.
      const lvColor cb = InterpolatedStop(i, b);
      sum -= (cb + next) * (lvNumber::Half * (end - b));
      break;
    }
  }
  return sum;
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
  lvNumber a = g - f * lvNumber::Half;
  lvNumber b = g + f * lvNumber::Half;
  lvColor sum(zero, zero, zero, zero, WorkingFlags());
  lvColor mean = sum;
  const bool periodic = paint->spreadMode != VG_COLOR_RAMP_SPREAD_PAD;

  if (!periodic) {
    // Beyond the ends the first and last stop colours extend.
    if (a < zero)
      sum += StopColor(ramp, 0, pre) * (lvMinNumber(b, zero) - a);
    if (b > one)
      sum += StopColor(ramp, ramp.Size() - 1, pre) * (b - lvMaxNumber(a, one));
    a = Clamp01(a);
    b = Clamp01(b);
    sum += IntegrateColorRamp(a, b);
  } else {
    mean = IntegrateColorRamp(zero, one);
    const lvNumber fa = a.Floor();
    const lvNumber fb = b.Floor();
    sum = mean * ((fb + one) - fa);
    if (paint->spreadMode == VG_COLOR_RAMP_SPREAD_REFLECT) {
      // Odd periods run backwards.
      if (fa.ToInt() & 1)
        sum -= IntegrateColorRamp(Clamp01(one - (a - fa)), one);
      else
        sum -= IntegrateColorRamp(zero, Clamp01(a - fa));
      if (fb.ToInt() & 1)
        sum -= IntegrateColorRamp(zero, Clamp01(one - (b - fb)));
      else
        sum -= IntegrateColorRamp(Clamp01(b - fb), one);
    } else {
      DEBUGCHK_LINE(paint->spreadMode == VG_COLOR_RAMP_SPREAD_REPEAT, 804);
      sum -= IntegrateColorRamp(zero, Clamp01(a - fa));
      sum -= IntegrateColorRamp(Clamp01(b - fb), one);
    }
  }

  sum *= one / f;
  sum.Clamp();
  if (periodic && f >= lvNumber::Half) {
    // Wide footprints fade into the mean colour of a period.
    const lvNumber w = lvMinNumber((f - lvNumber::Half) * lvNumber::Two, one);
    return mean * w + sum * (one - w);
  }
  return sum;
}
