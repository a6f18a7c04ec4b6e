// Gradient parameter and footprint of the linear and radial gradients.
//
// Both work on 64-bit 16.16 values formed from the raw words, so that gradient
// vectors and radii anywhere in the number range keep their precision.
#include <stdint.h>

#include "lvdebug.h"
#include "lvpixelpipe.h"
#include "lvwidemath.h"

namespace {

// 0.999 in single precision truncated to 16.16: a focus outside the circle is
// pulled just inside it.
const lvNumber kFocusLimit = lvNumber::FromRaw(0xFFBE);
// Results of 2^30 raw and above are held here.
const int64_t kClampLimit = int64_t(1) << 30;
const int32_t kClampedRaw = 0x3FFFFFFF;

int64_t WrapAdd64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSub64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// (a . b) of two vectors from the raw words: a 64-bit 16.16 value.
int64_t Dot64(const lvVector2& a, const lvVector2& b) {
  return WrapAdd64(a.x.RawWide() * b.x.RawWide(), a.y.RawWide() * b.y.RawWide()) >> 16;
}

bool Fits32(int64_t v) {
  return v >= INT32_MIN && v <= INT32_MAX;
}

// (a . b) of vectors given as 64-bit raw components: exactly Dot64 while every
// component fits a raw word, else formed without overflow.
int64_t DotWide(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  if (Fits32(ax) && Fits32(ay) && Fits32(bx) && Fits32(by))
    return WrapAdd64(ax * bx, ay * by) >> 16;
  return WrapAdd64(lvWideMul(ax, bx), lvWideMul(ay, by));
}

// a x b (a.x b.y - a.y b.x) from the raw words: a 64-bit 16.16 value.
int64_t Cross64(const lvVector2& a, const lvVector2& b) {
  return WrapSub64(a.x.RawWide() * b.y.RawWide(), a.y.RawWide() * b.x.RawWide()) >> 16;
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
      WrapSub64(lvWideMul(t.r2, Dot64(t.d, column)), lvWideMul(t.cross, Cross64(column, t.fc)));
  const int64_t numerator = WrapAdd64(Dot64(t.fc, column), lvWideDivScaled(along, 16, t.s));
  return lvWideDivScaled(numerator, 16, t.den);
}

// g and f from the focal-circle formula; den must not be 0.
void RadialCore(const RadialInput& in, int64_t den, lvNumber& g, lvNumber& f) {
  RadialTerms t;
  t.fc = in.fc;
  t.den = den;
  t.r2 = (in.r.RawWide() * in.r.RawWide()) >> 16;
  t.d = in.q - in.fc;
  t.cross = Cross64(in.q, in.fc);
  const int64_t disc = WrapSub64(lvWideMul(t.r2, Dot64(t.d, t.d)), lvWideMul(t.cross, t.cross));
  t.s = Sqrt64(lvMagnitude64(disc));
  g = ClampedNumber(lvWideDivScaled(WrapAdd64(Dot64(t.fc, t.d), t.s), 16, den));
  const int64_t gx = RadialSlope(t, in.cx);
  const int64_t gy = RadialSlope(t, in.cy);
  f = ClampedNumber(SqrtNonNegative64(WrapAdd64(lvWideMul(gx, gx), lvWideMul(gy, gy))));
}

lvNumber ShiftSaturated(lvNumber v, int k) {
  return lvSatFromWide(v.RawWide() * (int64_t(1) << k));
}

lvVector2 ShiftSaturated(const lvVector2& v, int k) {
  return lvVector2(ShiftSaturated(v.x, k), ShiftSaturated(v.y, k));
}

}  // namespace

namespace {

// The gradient vector u = end - start and |u|^2, formed wide: end points
// anywhere in the number range may lie further apart than it reaches. False
// when the end points coincide.
struct LinearTerms {
  int64_t ux, uy, uu;
};
bool MakeLinearTerms(const lvPaint* paint, LinearTerms* t) {
  t->ux = paint->linearEnd.x.RawWide() - paint->linearStart.x.RawWide();
  t->uy = paint->linearEnd.y.RawWide() - paint->linearStart.y.RawWide();
  t->uu = DotWide(t->ux, t->uy, t->ux, t->uy);
  return t->uu > 0;
}

// The change of g along a matrix column (m0, m1): (u . column) / |u|^2.
int64_t LinearSlope(const LinearTerms& t, lvNumber m0, lvNumber m1) {
  return lvWideDivScaled(DotWide(t.ux, t.uy, m0.RawWide(), m1.RawWide()), 16, t.uu);
}

}  // namespace

void lvPixelPipe::LinearGradient(lvNumber x, lvNumber y, lvNumber& g, lvNumber& f) const {
  DEBUGCHK_LINE(paint != NULL, 363);
  LinearTerms t;
  if (!MakeLinearTerms(paint, &t)) {
    g = lvNumber::One;
    f = lvNumber::Zero;
    return;
  }
  // g = (p . u) / |u|^2 and its steps are divided by |u|^2 itself rather
  // than multiplied by a truncated 2^48 / |u|^2, whose few significant bits
  // would shift the colours of long gradients.
  const lvVector2& start = paint->linearStart;
  const lvVector2 q = lvTransformPoint(surfaceToPaint, lvVector2(x, y));
  const int64_t px = q.x.RawWide() - start.x.RawWide(), py = q.y.RawWide() - start.y.RawWide();
  g = lvSatFromWide(lvWideDivScaled(DotWide(px, py, t.ux, t.uy), 16, t.uu));

  const lvMatrix3& m = surfaceToPaint;
  const int64_t gx = LinearSlope(t, m[0][0], m[1][0]);
  const int64_t gy = LinearSlope(t, m[0][1], m[1][1]);
  // Steps beyond the number range mean a footprint far wider than the ramp.
  const int64_t limit = int64_t(1) << 31;
  if (lvMagnitude64(gx) >= uint64_t(limit) || lvMagnitude64(gy) >= uint64_t(limit)) {
    f = lvNumber::Max;
    return;
  }
  const uint64_t squares = static_cast<uint64_t>(gx * gx) + static_cast<uint64_t>(gy * gy);
  f = lvSatFromWide(static_cast<int64_t>(lvIntSqrt64(squares)));
  DEBUGCHK_LINE(f >= lvNumber::Zero, 425);
}

bool lvPixelPipe::LinearGradientPlane(int64_t* a, int64_t* b, int64_t* c) const {
  LinearTerms t;
  if (paint == NULL || !MakeLinearTerms(paint, &t))
    return false;
  const lvMatrix3& m = surfaceToPaint;
  *a = LinearSlope(t, m[0][0], m[1][0]);
  *b = LinearSlope(t, m[0][1], m[1][1]);
  const int64_t ox = m[0][2].RawWide() - paint->linearStart.x.RawWide();
  const int64_t oy = m[1][2].RawWide() - paint->linearStart.y.RawWide();
  *c = lvWideDivScaled(DotWide(ox, oy, t.ux, t.uy), 16, t.uu);
  return true;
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
  const int k = 16 - lvBitLength64(r.RawWide());
  in.r = ShiftSaturated(in.r, k);
  in.fc = ShiftSaturated(in.fc, k);
  in.q = ShiftSaturated(in.q, k);
  in.cx = ShiftSaturated(in.cx, k);
  in.cy = ShiftSaturated(in.cy, k);
  const int64_t scaledDen = WrapSub64((in.r.RawWide() * in.r.RawWide()) >> 16, Dot64(in.fc, in.fc));
  if (scaledDen > 0)
    RadialCore(in, scaledDen, g, f);
}
