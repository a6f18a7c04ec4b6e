// Gradient parameter and footprint of the linear and radial gradients.
//
// Both work on 64-bit 16.16 values formed from the raw words, so that gradient
// vectors and radii anywhere in the number range keep their precision.
#include <stdint.h>

#include "lvdebug.h"
#include "lvpixelpipe.h"

namespace {

// 0.999 in single precision truncated to 16.16: a focus outside the circle is
// pulled just inside it.
const lvNumber kFocusLimit = lvNumber::FromRaw(0xFFBE);
// Results of 2^30 raw and above are held here.
const int64_t kClampLimit = int64_t(1) << 30;
const int32_t kClampedRaw = 0x3FFFFFFF;

int64_t WrapMul64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
int64_t WrapAdd64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSub64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

uint64_t Magnitude64(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Significant bits of |v|.
int BitLength64(int64_t v) {
  uint64_t m = Magnitude64(v);
  int bits = 0;
  while (m != 0) {
    ++bits;
    m >>= 1;
  }
  return bits;
}

// (a . b) of two vectors from the raw words: a 64-bit 16.16 value.
int64_t Dot64(const lvVector2& a, const lvVector2& b) {
  return WrapAdd64(a.x.RawWide() * b.x.RawWide(), a.y.RawWide() * b.y.RawWide()) >> 16;
}

// a x b (a.x b.y - a.y b.x) from the raw words: a 64-bit 16.16 value.
int64_t Cross64(const lvVector2& a, const lvVector2& b) {
  return WrapSub64(a.x.RawWide() * b.y.RawWide(), a.y.RawWide() * b.x.RawWide()) >> 16;
}

// Product of two 64-bit 16.16 values: exact while it fits, else the larger
// operand loses its fraction first.
int64_t Mul64(int64_t a, int64_t b) {
  const int la = BitLength64(a);
  const int lb = BitLength64(b);
  if (la + lb < 48)
    return (a * b) >> 16;
  if (la >= lb)
    return WrapMul64(a >> 16, b);
  return WrapMul64(a, b >> 16);
}

// Square root of a non-negative 64-bit 16.16 value, as a 64-bit 16.16 value.
int64_t Sqrt64(uint64_t u) {
  int doubling = 0;
  if (u >= (uint64_t(1) << 62)) {
    u >>= 2;
    doubling = 1;
  }
  const uint64_t high = u >> 32;
  uint64_t root;
  if (high < 4096)
    root = lvIntSqrt64(u << 16);
  else if (high < (uint64_t(1) << 20))
    root = lvIntSqrt64(u << 8) << 4;
  else
    root = lvIntSqrt64(u) << 8;
  return static_cast<int64_t>(root << doubling);
}

// The root of a 64-bit 16.16 value that should not be negative; 0 when it is.
int64_t SqrtNonNegative64(int64_t v) {
  return v <= 0 ? 0 : Sqrt64(static_cast<uint64_t>(v));
}

// num x 2^shift / den, truncated toward zero, held within +-2^62 (far beyond
// every clamp the callers apply). den must not be 0.
int64_t DivScaled(int64_t num, int shift, int64_t den) {
  if (BitLength64(num) + shift < 63)
    return static_cast<int64_t>(static_cast<uint64_t>(num) << shift) / den;
  const bool negative = (num < 0) != (den < 0);
  const uint64_t n = Magnitude64(num);
  const uint64_t d = Magnitude64(den);
  const uint64_t limit = uint64_t(1) << 62;
  uint64_t q = n / d;
  uint64_t r = n % d;
  for (int i = 0; i < shift && q < limit; ++i) {
    q <<= 1;
    // r < d <= 2^63, so doubling it cannot wrap.
    r <<= 1;
    if (r >= d) {
      r -= d;
      ++q;
    }
  }
  if (q > limit)
    q = limit;
  return negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

int32_t Low32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

lvNumber ClampedNumber(int64_t raw) {
  return lvNumber::FromRaw(raw >= kClampLimit ? kClampedRaw : Low32(raw));
}

// The radial gradient in paint space relative to the centre: radius r, focus
// fc (already inside the circle), pixel q, and the two columns of the
// surface-to-paint matrix (the step of q per pixel in x and in y).
struct RadialInput {
  lvNumber r;
  lvVector2 fc;
  lvVector2 q;
  lvVector2 cx;
  lvVector2 cy;
};

// The terms of one pixel that its footprint reuses.
struct RadialTerms {
  lvVector2 fc;
  lvVector2 d;    // pixel relative to the focus
  int64_t r2;     // r^2
  int64_t cross;  // d x fc
  int64_t s;      // the root of the discriminant
  int64_t den;    // r^2 - |fc|^2
};

// The change of g along one matrix column.
int64_t RadialSlope(const RadialTerms& t, const lvVector2& column) {
  if (t.s == 0)
    return 0;
  const int64_t along =
      WrapSub64(Mul64(t.r2, Dot64(t.d, column)), Mul64(t.cross, Cross64(column, t.fc)));
  const int64_t numerator = WrapAdd64(Dot64(t.fc, column), DivScaled(along, 16, t.s));
  return DivScaled(numerator, 16, t.den);
}

// g and f from the focal-circle formula; den must not be 0.
void RadialCore(const RadialInput& in, int64_t den, lvNumber& g, lvNumber& f) {
  RadialTerms t;
  t.fc = in.fc;
  t.den = den;
  t.r2 = (in.r.RawWide() * in.r.RawWide()) >> 16;
  t.d = in.q - in.fc;
  t.cross = Cross64(in.q, in.fc);
  const int64_t disc = WrapSub64(Mul64(t.r2, Dot64(t.d, t.d)), Mul64(t.cross, t.cross));
  t.s = Sqrt64(Magnitude64(disc));
  g = ClampedNumber(DivScaled(WrapAdd64(Dot64(t.fc, t.d), t.s), 16, den));
  const int64_t gx = RadialSlope(t, in.cx);
  const int64_t gy = RadialSlope(t, in.cy);
  f = ClampedNumber(SqrtNonNegative64(WrapAdd64(Mul64(gx, gx), Mul64(gy, gy))));
}

lvNumber ShiftSaturated(lvNumber v, int k) {
  return lvSatFromWide(v.RawWide() * (int64_t(1) << k));
}

lvVector2 ShiftSaturated(const lvVector2& v, int k) {
  return lvVector2(ShiftSaturated(v.x, k), ShiftSaturated(v.y, k));
}

}  // namespace

void lvPixelPipe::LinearGradient(lvNumber x, lvNumber y, lvNumber& g, lvNumber& f) const {
  DEBUGCHK_LINE(paint != NULL, 363);
  const lvVector2 u = paint->linearEnd - paint->linearStart;
  const int64_t uu = Dot64(u, u);
  if (uu <= 0) {
    g = lvNumber::One;
    f = lvNumber::Zero;
    return;
  }
  // g = (p . u) / |u|^2 and its steps are divided by |u|^2 itself rather
  // than multiplied by a truncated 2^48 / |u|^2, whose few significant bits
  // would shift the colours of long gradients.
  const lvVector2 p = lvTransformPoint(surfaceToPaint, lvVector2(x, y)) - paint->linearStart;
  g = lvSatFromWide(DivScaled(Dot64(p, u), 16, uu));

  const lvMatrix3& m = surfaceToPaint;
  const int64_t gx = DivScaled(Dot64(u, lvVector2(m[0][0], m[1][0])), 16, uu);
  const int64_t gy = DivScaled(Dot64(u, lvVector2(m[0][1], m[1][1])), 16, uu);
  // Steps beyond the number range mean a footprint far wider than the ramp.
  const int64_t limit = int64_t(1) << 31;
  if (Magnitude64(gx) >= uint64_t(limit) || Magnitude64(gy) >= uint64_t(limit)) {
    f = lvNumber::Max;
    return;
  }
  const uint64_t squares = static_cast<uint64_t>(gx * gx) + static_cast<uint64_t>(gy * gy);
  f = lvSatFromWide(static_cast<int64_t>(lvIntSqrt64(squares)));
  DEBUGCHK_LINE(f >= lvNumber::Zero, 425);
}

void lvPixelPipe::RadialGradient(lvNumber x, lvNumber y, lvNumber& g, lvNumber& f) const {
  DEBUGCHK_LINE(paint != NULL, 437);
  const lvNumber r = paint->radialRadius;
  g = lvNumber::Zero;
  f = lvNumber::Zero;
  if (r <= lvNumber::Zero) {
    g = lvNumber::One;
    return;
  }
  const lvVector2 c = paint->radialCenter;
  const lvMatrix3& m = surfaceToPaint;
  RadialInput in;
  in.r = r;
  in.fc = paint->radialFocus - c;
  const lvNumber limit = kFocusLimit * r;
  const lvNumber length = in.fc.Length();
  if (length > limit)
    in.fc = in.fc * (limit / length);
  in.q = lvTransformPoint(m, lvVector2(x, y)) - c;
  in.cx = lvVector2(m[0][0], m[1][0]);
  in.cy = lvVector2(m[0][1], m[1][1]);

  const int64_t den = WrapSub64((r.RawWide() * r.RawWide()) >> 16, Dot64(in.fc, in.fc));
  if (den != 0) {
    RadialCore(in, den, g, f);
    return;
  }
  const int64_t exactDen = WrapSub64(
      r.RawWide() * r.RawWide(),
      WrapAdd64(in.fc.x.RawWide() * in.fc.x.RawWide(), in.fc.y.RawWide() * in.fc.y.RawWide()));
  if (exactDen == 0)
    return;
  // r is below 256 raw units here. g is unchanged when the whole figure is
  // scaled, so scale r up to about one half; a pixel or step that saturates
  // on the way lies far enough out for its results to be clamped anyway.
  const int k = 16 - BitLength64(r.RawWide());
  in.r = ShiftSaturated(in.r, k);
  in.fc = ShiftSaturated(in.fc, k);
  in.q = ShiftSaturated(in.q, k);
  in.cx = ShiftSaturated(in.cx, k);
  in.cy = ShiftSaturated(in.cy, k);
  const int64_t scaledDen = WrapSub64((in.r.RawWide() * in.r.RawWide()) >> 16, Dot64(in.fc, in.fc));
  if (scaledDen > 0)
    RadialCore(in, scaledDen, g, f);
}
