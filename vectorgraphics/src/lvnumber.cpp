// Conversions of lvNumber and the fixed-point functions: trigonometry, roots,
// exponential, inverse trigonometry and modulo helpers. Every step, including
// where a product wraps, is part of the result: these are exact bit for bit.
//
// Terminology:
//   phase  signed 32-bit angle where 2^31 stands for pi/2; one raw unit of a
//          number is 20860 phase units.
//   Q31    2^31 stands for 1 (kernel results before scaling back to 16.16).
//   8.24   2^24 stands for 1 (the exponential).
//   12.20  2^20 stands for 1 (the arc tangent, in 64 bits).
#include "lvnumber.h"

#include <math.h>

using lvfixed::Low32;
using lvfixed::WrapAdd;
using lvfixed::WrapMul;
using lvfixed::WrapShl;
using lvfixed::WrapShl64;
using lvfixed::WrapSub;

namespace {

// Float to raw word, saturating. NaN gives 0.
template <class Real>
int32_t SaturatingTruncate(Real scaled) {
  if (scaled != scaled)
    return 0;
  if (scaled >= static_cast<Real>(2147483648.0))
    return INT32_MAX;
  if (scaled < static_cast<Real>(-2147483648.0))
    return INT32_MIN;
  return static_cast<int32_t>(scaled);
}

// Angle figures of the trigonometric functions, as raw 16.16 words.
constexpr int32_t kTwoPiRaw = 411775;
constexpr int32_t kPiRaw = 205887;
constexpr int32_t kHalfPiRaw = 102944;
constexpr int32_t kPhasePerRaw = 20860;

// Reduces a raw angle into [-kPiRaw, kPiRaw].
int32_t ReduceAngle(int32_t raw) {
  int32_t b = raw % kTwoPiRaw;
  if (b < -kPiRaw)
    b += kTwoPiRaw;
  if (b > kPiRaw)
    b -= kTwoPiRaw;
  return b;
}

int32_t Distance(int32_t a, int32_t b) {
  return a > b ? a - b : b - a;
}

int32_t Phase(int32_t raw) {
  return WrapMul(raw, kPhasePerRaw);
}

// Bits 32 to 63 of the 64-bit product.
int32_t HighWord(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 32);
}

// 64-bit product (wrapping) shifted right arithmetically by 20.
int64_t MulShr20(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)) >> 20;
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversions.

lvNumber lvNumber::FromFloat(float f) {
  return FromRaw(SaturatingTruncate(f * 65536.0f));
}

lvNumber lvNumber::FromFloatNonZero(float f) {
  if (f == 0.0f || f != f)
    return Zero;
  lvNumber n = FromFloat(f);
  if (n.Raw() == 0)
    return FromRaw(f > 0.0f ? 1 : -1);
  return n;
}

lvNumber lvNumber::FromDouble(double d) {
  return FromRaw(SaturatingTruncate(d * 65536.0));
}

int32_t lvFloatToIntSat(float f) {
  return SaturatingTruncate(f);
}

// ---------------------------------------------------------------------------
// Sine and cosine.

int32_t lvTrigPolynomial(int32_t phase) {
  uint32_t square = static_cast<uint32_t>(HighWord(phase, phase)) << 1;
  if (square & 0x80000000u)
    square = ~square;  // only -2^31 gets here: its square saturates to 0x7FFFFFFF
  const int32_t c = static_cast<int32_t>(square);
  static const int32_t kCoefficients[4] = {7883303, -89604669, 544750757, -1324675866};
  int32_t d = -409311;
  for (int32_t k : kCoefficients)
    d = WrapAdd(HighWord(d, c), k);
  d = WrapAdd(HighWord(d, c), 0x1FFFFFFF);
  return WrapShl(d, 2);
}

int32_t lvSinPolynomial(int32_t phase) {
  if (phase >= 0)
    return lvTrigPolynomial(WrapSub(0x7FFFFFFF, phase));
  return WrapSub(0, lvTrigPolynomial(WrapAdd(phase, 0x7FFFFFFF)));
}

lvNumber lvCos(lvNumber radians) {
  const int32_t b = ReduceAngle(radians.Raw());
  if (Distance(b, 0) < 2)
    return lvNumber::One;
  if (Distance(b, kPiRaw) < 2 || Distance(b, -kPiRaw) < 2)
    return lvNumber::MinusOne;
  if (Distance(b, kHalfPiRaw) < 2)
    return lvNumber::Zero;
  if (b >= -kHalfPiRaw && b <= kHalfPiRaw)
    return lvNumber::FromRaw(lvTrigPolynomial(Phase(b)) >> 15);
  if (b > kHalfPiRaw)
    return lvNumber::FromRaw(-(lvTrigPolynomial(Phase(kPiRaw - b)) >> 15));
  return lvNumber::FromRaw(-(lvTrigPolynomial(Phase(b - kPiRaw)) >> 15));
}

lvNumber lvSin(lvNumber radians) {
  const int32_t b = ReduceAngle(radians.Raw());
  if (Distance(b, 0) < 2 || Distance(b, kPiRaw) < 2 || Distance(b, -kPiRaw) < 2)
    return lvNumber::Zero;
  if (Distance(b, kHalfPiRaw) < 2)
    return lvNumber::One;
  if (b >= -kHalfPiRaw && b < kHalfPiRaw)
    return lvNumber::FromRaw(lvSinPolynomial(Phase(b)) >> 15);
  if (b > kHalfPiRaw)
    return lvNumber::FromRaw(lvSinPolynomial(Phase(kPiRaw - b)) >> 15);
  // Below -pi/2 the phase of b - pi is really positive, just past 2^31 near
  // -pi/2, where the 32-bit product wraps it to a negative word. Taking it as
  // non-negative keeps the sine's sign there and changes nothing elsewhere.
  const int32_t phase = Phase(b - kPiRaw);
  return lvNumber::FromRaw(-(lvTrigPolynomial(WrapSub(0x7FFFFFFF, phase)) >> 15));
}

// Both multiply first; the product is kept in 64 bits so that large angles do
// not wrap before the division.
lvNumber lvDegToRad(lvNumber degrees) {
  const int64_t product = lvMulWide(degrees, lvNumber::Pi) >> 16;
  return lvSatFromWide((product * 65536) / lvNumber::OneEighty.RawWide());
}

lvNumber lvRadToDeg(lvNumber radians) {
  const int64_t product = lvMulWide(radians, lvNumber::OneEighty) >> 16;
  return lvSatFromWide((product * 65536) / lvNumber::Pi.RawWide());
}

// ---------------------------------------------------------------------------
// Square roots.

uint32_t lvIntSqrt(uint32_t a) {
  uint32_t remainder = 0;
  uint32_t root = 0;
  for (int step = 0; step < 31; ++step) {
    remainder = (remainder << 2) | (a >> 30);
    a <<= 2;
    root <<= 1;
    const uint32_t trial = (root << 1) + 1;
    if (remainder >= trial) {
      remainder -= trial;
      root += 1;
    }
  }
  return root;
}

uint64_t lvIntSqrt64(uint64_t v) {
  // The floor root from the double root, corrected exactly (the estimate is
  // off by at most one either way), then rounded half up: sqrt(v) > r + 1/2
  // exactly when v - r^2 > r.
  const uint64_t kLargestRoot = 0xFFFFFFFFu;  // floor(sqrt(2^64 - 1))
  uint64_t root = static_cast<uint64_t>(sqrt(static_cast<double>(v)));
  if (root > kLargestRoot)
    root = kLargestRoot;
  while (root * root > v)
    --root;
  while (root < kLargestRoot && (root + 1) * (root + 1) <= v)
    ++root;
  const uint64_t remainder = v - root * root;
  return root + (remainder > root ? 1 : 0);
}

lvNumber lvSqrt(lvNumber x) {
  const int32_t r = x.Raw();
  if (x < lvNumber::One)
    return lvNumber::FromRaw(static_cast<int32_t>(lvIntSqrt(static_cast<uint32_t>(r) << 14) >> 14));
  // Newton steps from r / 4; the result is the estimate before the last step.
  int32_t y = r >> 2;
  int32_t previous;
  do {
    previous = y;
    const int32_t q = Low32((static_cast<int64_t>(r) * 65536) / y);
    y = static_cast<int32_t>(static_cast<uint32_t>(q) + static_cast<uint32_t>(y)) >> 1;
  } while (Distance(previous, y) > 1);
  return lvNumber::FromRaw(previous);
}

// ---------------------------------------------------------------------------
// Exponential.

int32_t lvExpKernel(int32_t x) {
  const int32_t a = WrapShl(x, 8);  // 8.24
  // The integer part of a / ln 2, toward minus infinity.
  const int32_t kq = static_cast<int32_t>(
      static_cast<uint32_t>(Low32((static_cast<int64_t>(a) * 0x01715476) >> 24)) & 0xFF000000u);
  const int32_t r = WrapSub(a, Low32((static_cast<int64_t>(kq) * 0x00B17218) >> 24));
  int32_t p = WrapAdd(Low32((static_cast<int64_t>(r) * 0x003D1AE9) >> 24), 0x0077576E);
  p = WrapAdd(Low32((static_cast<int64_t>(p) * r) >> 24), 0x01014365);
  const int32_t e = WrapAdd(Low32((static_cast<int64_t>(p) * r) >> 24) >> 8, 0xFFF8);  // 16.16
  const int32_t k = kq >> 24;
  int32_t g;
  if (k >= 0)
    g = k >= 16 ? 0 : WrapShl(0x10000, k);
  else
    g = -k >= 17 ? 0 : (0x10000 >> -k);
  return Low32((static_cast<int64_t>(g) * e) >> 16);
}

lvNumber lvExp(lvNumber x) {
  return lvNumber::FromRaw(lvExpKernel(x.Raw()));
}

// ---------------------------------------------------------------------------
// Inverse trigonometry.

int64_t lvAtanKernel(int64_t t) {
  const int64_t u = MulShr20(t, t);
  int64_t n = MulShr20(u, 16938321) + 281464518;
  n = MulShr20(n, u) + 1209038905;
  n = MulShr20(n, u) + 1866891334;
  n = MulShr20(n, u) + 940348250;
  int64_t d = MulShr20(u, 61820864) + 562315001;
  d = MulShr20(d, u) + 1747749505;
  d = MulShr20(d, u) + int64_t(0x81F55C0E);
  d = MulShr20(d, u) + 940348250;
  // d only vanishes for arguments far outside the kernel's interval.
  const int64_t q = d == 0 ? 0 : lvfixed::WrapDiv64(WrapShl64(n, 20), d);
  return MulShr20(t, q);
}

int64_t lvAtanReduce(int64_t t) {
  if (t < 434334)
    return lvAtanKernel(t);
  if (t <= 2531486)
    return 823549 + lvAtanKernel(WrapShl64(t - 0x100000, 20) / (t + 0x100000));
  const int64_t w = Low32((int64_t(1) << 40) / t);
  return 1647099 - lvAtanKernel(w);
}

lvNumber lvAtan(lvNumber x) {
  const int64_t t = lvNumber::FromShiftLeft(x.Raw(), 4).Raw();  // 12.20
  if (x > lvNumber::Zero)
    return lvNumber::FromRaw(Low32(lvAtanReduce(t) >> 4));
  return lvNumber::FromRaw(WrapSub(0, Low32(lvAtanReduce(-t) >> 4)));
}

lvNumber lvAsin(lvNumber x) {
  if (x == lvNumber::Zero)
    return lvNumber::Zero;
  if (x < lvNumber::MinusOne)
    return lvNumber::FromRaw(-kHalfPiRaw);
  if (x > lvNumber::One)
    return lvNumber::FromRaw(kHalfPiRaw);
  const bool negative = x < lvNumber::Zero;
  const lvNumber q = negative ? x.Negate() : x;
  const lvNumber s = lvSqrt(lvNumber::One - q * q);
  const lvNumber a =
      q > lvNumber::SevenTenths ? lvNumber::FromRaw(kHalfPiRaw) - lvAtan(s / q) : lvAtan(q / s);
  return negative ? a.Negate() : a;
}

lvNumber lvAcos(lvNumber x) {
  if (x > lvNumber::One)
    return lvNumber::Zero;
  if (x < lvNumber::MinusOne)
    return lvNumber::FromRaw(205888);
  return lvNumber::FromRaw(kHalfPiRaw) - lvAsin(x);
}

// ---------------------------------------------------------------------------
// Modulo helpers.

int32_t lvPositiveMod(int32_t x, int32_t m) {
  DEBUGCHK_LINE(m >= 0, 118);
  if (m == 0)
    return 0;
  int32_t r = m == -1 ? 0 : x % m;
  if (r < 0)
    r += m;
  DEBUGCHK_LINE(0 <= r && r < m, 124);
  return r;
}

lvNumber lvFloorMod(lvNumber x, lvNumber m) {
  return x - (x / m).Floor() * m;
}

lvNumber lvNumberMod(lvNumber x, lvNumber m) {
  DEBUGCHK_LINE(m >= lvNumber::Zero, 103);
  if (m == lvNumber::Zero)
    return lvNumber::Zero;
  lvNumber r = lvFloorMod(x, m);
  if (r < lvNumber::Zero)
    r += m;
  DEBUGCHK_LINE(lvNumber::Zero <= r && r <= m, 109);
  return r;
}
