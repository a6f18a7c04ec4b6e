// lvNumber: the one numeric type of the vector library, a signed 16.16
// fixed-point value in a 32-bit word, with its conversions, operators, helpers,
// constants and the fixed-point functions built on it.
//
// Terminology:
//   raw word   the value times 65536, signed 32-bit.
//   wide form  the raw word sign-extended to 64 bits; products, quotients and
//              conversions to float start from it.
//   wrapping   plain arithmetic works modulo 2^32 on the raw word. Only
//              Negate and the lvSat* helpers saturate; nothing else checks.
//
// All wrapping is done on unsigned words so that it is defined behaviour; the
// result is then read back as a signed word (two's complement).
#pragma once

#include <stdint.h>

#include "lvdebug.h"

namespace lvfixed {

// Two's-complement reinterpretation helpers.
constexpr int32_t ToSigned(uint32_t word) {
  return static_cast<int32_t>(word);
}
constexpr uint32_t ToUnsigned(int32_t word) {
  return static_cast<uint32_t>(word);
}
constexpr int32_t Low32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return ToSigned(ToUnsigned(a) + ToUnsigned(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return ToSigned(ToUnsigned(a) - ToUnsigned(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return ToSigned(ToUnsigned(a) * ToUnsigned(b));
}
constexpr int32_t WrapShl(int32_t a, int n) {
  return ToSigned(ToUnsigned(a) << n);
}
constexpr int64_t WrapShl64(int64_t a, int n) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) << n);
}
constexpr int64_t WrapAdd64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr int64_t WrapSub64(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
// Truncating 64-bit division that wraps instead of trapping for INT64_MIN / -1.
// The divisor must not be 0.
constexpr int64_t WrapDiv64(int64_t a, int64_t b) {
  return b == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(a)) : a / b;
}

}  // namespace lvfixed

class lvNumber {
 public:
  // The word is zeroed; callers treat a default-constructed number as unset.
  constexpr lvNumber() : raw_(0) {}

  // Construction and conversion.
  static constexpr lvNumber FromRaw(int32_t raw) { return lvNumber(raw, RawTag()); }
  // raw = i << 16 in 32 bits: the upper 16 bits of i are lost.
  static constexpr lvNumber FromInt(int32_t i) { return FromRaw(lvfixed::WrapShl(i, 16)); }
  static constexpr lvNumber FromShort(int16_t s) { return FromRaw(lvfixed::WrapShl(s, 16)); }
  // Truncation of f * 65536 in single precision, saturated to the raw range;
  // NaN gives 0.
  static lvNumber FromFloat(float f);
  // As FromFloat, except that a non-zero float never becomes 0: a result of 0
  // becomes raw +1 for f > 0 and -1 otherwise. Both zeros and NaN give 0.
  static lvNumber FromFloatNonZero(float f);
  // Truncation of d * 65536 in double precision, saturated; NaN gives 0.
  static lvNumber FromDouble(double d);
  // raw = i << (n mod 256) when that shift is below 32, else 0.
  static constexpr lvNumber FromShiftLeft(int32_t i, int32_t n) {
    return FromRaw(ShiftCount(n) < 32 ? lvfixed::WrapShl(i, static_cast<int>(ShiftCount(n))) : 0);
  }
  // raw = i >> min(n mod 256, 31), arithmetic.
  static constexpr lvNumber FromShiftRight(int32_t i, int32_t n) {
    return FromRaw(i >> (ShiftCount(n) < 31 ? ShiftCount(n) : 31));
  }

  constexpr int32_t ToInt() const { return raw_ >> 16; }  // the floor
  float ToFloat() const { return static_cast<float>(RawWide()) / 65536.0f; }
  constexpr int32_t ToFixed() const { return raw_; }
  constexpr int32_t Raw() const { return raw_; }
  constexpr int64_t RawWide() const { return raw_; }

  // Arithmetic (wrapping).
  constexpr lvNumber operator+(lvNumber b) const { return FromRaw(lvfixed::WrapAdd(raw_, b.raw_)); }
  constexpr lvNumber operator-(lvNumber b) const { return FromRaw(lvfixed::WrapSub(raw_, b.raw_)); }
  // Bits 16 to 47 of the 64-bit product: no rounding, no saturation.
  constexpr lvNumber operator*(lvNumber b) const {
    return FromRaw(lvfixed::Low32((RawWide() * b.RawWide()) >> 16));
  }
  // Division by zero does not divide: the result is the low 32 bits of raw << 16.
  constexpr lvNumber operator/(lvNumber b) const {
    return b.raw_ == 0 ? FromRaw(lvfixed::WrapShl(raw_, 16))
                       : FromRaw(lvfixed::Low32((RawWide() * 65536) / b.RawWide()));
  }
  // -raw, except that the most negative word gives the most positive one.
  constexpr lvNumber Negate() const { return FromRaw(raw_ == INT32_MIN ? INT32_MAX : -raw_); }
  constexpr lvNumber operator-() const { return Negate(); }
  constexpr lvNumber operator<<(int32_t n) const { return FromShiftLeft(raw_, n); }
  constexpr lvNumber operator>>(int32_t n) const { return FromShiftRight(raw_, n); }

  lvNumber& operator+=(lvNumber b) { return *this = *this + b; }
  lvNumber& operator-=(lvNumber b) { return *this = *this - b; }
  lvNumber& operator*=(lvNumber b) { return *this = *this * b; }
  lvNumber& operator/=(lvNumber b) { return *this = *this / b; }
  lvNumber& operator<<=(int32_t n) { return *this = *this << n; }
  lvNumber& operator>>=(int32_t n) { return *this = *this >> n; }

  // This number times FromFloat(f) (the plain conversion, not the non-zero one).
  lvNumber MulFloat(float f) const { return *this * FromFloat(f); }
  // Fraction bits cleared: toward minus infinity.
  constexpr lvNumber Floor() const { return FromRaw(raw_ & ~0xFFFF); }
  // Plus One when any fraction bit is set; the fraction is kept. Callers
  // truncate the result toward zero, which gives the ceiling above -1.
  constexpr lvNumber Ceil() const { return (raw_ & 0xFFFF) ? *this + FromRaw(0x10000) : *this; }

  // Comparisons of the raw words as signed integers.
  constexpr bool operator==(lvNumber b) const { return raw_ == b.raw_; }
  constexpr bool operator!=(lvNumber b) const { return raw_ != b.raw_; }
  constexpr bool operator<(lvNumber b) const { return raw_ < b.raw_; }
  constexpr bool operator>(lvNumber b) const { return raw_ > b.raw_; }
  constexpr bool operator<=(lvNumber b) const { return raw_ <= b.raw_; }
  constexpr bool operator>=(lvNumber b) const { return raw_ >= b.raw_; }
  static constexpr bool GreaterThanInt(lvNumber x, int32_t i) { return x > FromInt(i); }
  static constexpr bool LessThanInt(lvNumber x, int32_t i) { return x < FromInt(i); }

  // The 52 constants, in declaration order.
  static const lvNumber Pi;
  static const lvNumber TwoPi;
  static const lvNumber HalfPi;
  static const lvNumber QuarterPi;
  static const lvNumber Ln2;
  static const lvNumber MinusOne;
  static const lvNumber Zero;
  static const lvNumber FiveThousandths;
  static const lvNumber Hundredth;
  static const lvNumber LumaBlue;
  static const lvNumber OneOver255;
  static const lvNumber Eighth;
  static const lvNumber LumaRed;
  static const lvNumber Quarter;
  static const lvNumber Half;
  static const lvNumber SevenTenths;
  static const lvNumber LumaGreen;
  static const lvNumber ThreeQuarters;
  static const lvNumber NinetyNineHundredths;
  static const lvNumber One;
  static const lvNumber OneAndHalf;
  static const lvNumber Two;
  static const lvNumber Three;
  static const lvNumber Four;
  static const lvNumber Five;
  static const lvNumber Six;
  static const lvNumber Eight;
  static const lvNumber Nine;
  static const lvNumber Twelve;
  static const lvNumber Twenty;
  static const lvNumber ThirtyTwo;
  static const lvNumber Forty;
  static const lvNumber SixtyFour;
  static const lvNumber Eighty;
  static const lvNumber Ninety;
  static const lvNumber Hundred;
  static const lvNumber OneTwentyEight;
  static const lvNumber OneSixty;
  static const lvNumber OneEighty;
  static const lvNumber TwoFiftyFive;
  static const lvNumber TwoFiftySix;
  static const lvNumber Min;
  static const lvNumber Max;
  static const lvNumber MinWide;
  static const lvNumber MaxWide;
  static const lvNumber Epsilon;
  static const lvNumber YuvLuma;
  static const lvNumber YuvCbBlue;
  static const lvNumber YuvCrGreen;
  static const lvNumber YuvCbGreen;
  static const lvNumber YuvCrRed;
  static const lvNumber Huge;

 private:
  struct RawTag {};
  constexpr lvNumber(int32_t raw, RawTag) : raw_(raw) {}
  // Shift counts use the low byte of the count, as the processor's register shifts do.
  static constexpr uint32_t ShiftCount(int32_t n) { return lvfixed::ToUnsigned(n) & 0xFFu; }

  int32_t raw_;
};

inline constexpr lvNumber lvNumber::Pi = lvNumber::FromRaw(0x0003243F);
inline constexpr lvNumber lvNumber::TwoPi = lvNumber::FromRaw(0x0006487E);
inline constexpr lvNumber lvNumber::HalfPi = lvNumber::FromRaw(0x0001921F);
inline constexpr lvNumber lvNumber::QuarterPi = lvNumber::FromRaw(0x0000C90F);
inline constexpr lvNumber lvNumber::Ln2 = lvNumber::FromRaw(0x0000B172);
inline constexpr lvNumber lvNumber::MinusOne = lvNumber::FromRaw(-0x10000);
inline constexpr lvNumber lvNumber::Zero = lvNumber::FromRaw(0);
inline constexpr lvNumber lvNumber::FiveThousandths = lvNumber::FromRaw(0x00000147);
inline constexpr lvNumber lvNumber::Hundredth = lvNumber::FromRaw(0x0000028F);
inline constexpr lvNumber lvNumber::LumaBlue = lvNumber::FromRaw(0x0000127C);
inline constexpr lvNumber lvNumber::OneOver255 = lvNumber::FromRaw(0x00000101);
inline constexpr lvNumber lvNumber::Eighth = lvNumber::FromRaw(0x00002000);
inline constexpr lvNumber lvNumber::LumaRed = lvNumber::FromRaw(0x0000366D);
inline constexpr lvNumber lvNumber::Quarter = lvNumber::FromRaw(0x00004000);
inline constexpr lvNumber lvNumber::Half = lvNumber::FromRaw(0x00008000);
inline constexpr lvNumber lvNumber::SevenTenths = lvNumber::FromRaw(0x0000B333);
inline constexpr lvNumber lvNumber::LumaGreen = lvNumber::FromRaw(0x0000B717);
inline constexpr lvNumber lvNumber::ThreeQuarters = lvNumber::FromRaw(0x0000C000);
inline constexpr lvNumber lvNumber::NinetyNineHundredths = lvNumber::FromRaw(0x0000FD70);
inline constexpr lvNumber lvNumber::One = lvNumber::FromRaw(0x00010000);
inline constexpr lvNumber lvNumber::OneAndHalf = lvNumber::FromRaw(0x00018000);
inline constexpr lvNumber lvNumber::Two = lvNumber::FromRaw(0x00020000);
inline constexpr lvNumber lvNumber::Three = lvNumber::FromRaw(0x00030000);
inline constexpr lvNumber lvNumber::Four = lvNumber::FromRaw(0x00040000);
inline constexpr lvNumber lvNumber::Five = lvNumber::FromRaw(0x00050000);
inline constexpr lvNumber lvNumber::Six = lvNumber::FromRaw(0x00060000);
inline constexpr lvNumber lvNumber::Eight = lvNumber::FromRaw(0x00080000);
inline constexpr lvNumber lvNumber::Nine = lvNumber::FromRaw(0x00090000);
inline constexpr lvNumber lvNumber::Twelve = lvNumber::FromRaw(0x000C0000);
inline constexpr lvNumber lvNumber::Twenty = lvNumber::FromRaw(0x00140000);
inline constexpr lvNumber lvNumber::ThirtyTwo = lvNumber::FromRaw(0x00200000);
inline constexpr lvNumber lvNumber::Forty = lvNumber::FromRaw(0x00280000);
inline constexpr lvNumber lvNumber::SixtyFour = lvNumber::FromRaw(0x00400000);
inline constexpr lvNumber lvNumber::Eighty = lvNumber::FromRaw(0x00500000);
inline constexpr lvNumber lvNumber::Ninety = lvNumber::FromRaw(0x005A0000);
inline constexpr lvNumber lvNumber::Hundred = lvNumber::FromRaw(0x00640000);
inline constexpr lvNumber lvNumber::OneTwentyEight = lvNumber::FromRaw(0x00800000);
inline constexpr lvNumber lvNumber::OneSixty = lvNumber::FromRaw(0x00A00000);
inline constexpr lvNumber lvNumber::OneEighty = lvNumber::FromRaw(0x00B40000);
inline constexpr lvNumber lvNumber::TwoFiftyFive = lvNumber::FromRaw(0x00FF0000);
inline constexpr lvNumber lvNumber::TwoFiftySix = lvNumber::FromRaw(0x01000000);
inline constexpr lvNumber lvNumber::Min = lvNumber::FromRaw(INT32_MIN);
inline constexpr lvNumber lvNumber::Max = lvNumber::FromRaw(INT32_MAX);
inline constexpr lvNumber lvNumber::MinWide = lvNumber::FromRaw(INT32_MIN);
inline constexpr lvNumber lvNumber::MaxWide = lvNumber::FromRaw(INT32_MAX);
inline constexpr lvNumber lvNumber::Epsilon = lvNumber::FromRaw(0x00000001);
inline constexpr lvNumber lvNumber::YuvLuma = lvNumber::FromRaw(0x000129FC);
inline constexpr lvNumber lvNumber::YuvCbBlue = lvNumber::FromRaw(0x0002049C);
inline constexpr lvNumber lvNumber::YuvCrGreen = lvNumber::FromRaw(0x0000D021);
inline constexpr lvNumber lvNumber::YuvCbGreen = lvNumber::FromRaw(0x00006419);
inline constexpr lvNumber lvNumber::YuvCrRed = lvNumber::FromRaw(0x00019893);
inline constexpr lvNumber lvNumber::Huge = lvNumber::FromRaw(INT32_MAX);

// The 64-bit extremes, for the units that keep them as 64-bit values.
inline constexpr int64_t lvNumberMinWide64 = INT64_MIN;
inline constexpr int64_t lvNumberMaxWide64 = INT64_MAX;

// ---------------------------------------------------------------------------
// Helpers of the header.

// a when a < b, else b (the second when equal).
constexpr int32_t lvMin(int32_t a, int32_t b) {
  return a < b ? a : b;
}
// a when b < a, else b (the second when equal).
constexpr int32_t lvMax(int32_t a, int32_t b) {
  return b < a ? a : b;
}
constexpr lvNumber lvMinNumber(lvNumber a, lvNumber b) {
  return a < b ? a : b;
}
constexpr lvNumber lvMaxNumber(lvNumber a, lvNumber b) {
  return a > b ? a : b;
}
constexpr int64_t lvMax64(int64_t a, int64_t b) {
  return b < a ? a : b;
}
// -a for negative a; the most negative int stays as it is.
constexpr int32_t lvAbs(int32_t a) {
  return a < 0 ? lvfixed::WrapSub(0, a) : a;
}

inline lvNumber lvClamp(lvNumber x, lvNumber lo, lvNumber hi) {
  DEBUGCHK_LINE(lo <= hi, 92);
  if (x < lo)
    return lo;
  if (x > hi)
    return hi;
  return x;
}

// a + b for b >= 0, saturating at the most positive int.
inline int32_t lvSatAdd(int32_t a, int32_t b) {
  DEBUGCHK_LINE(b >= 0, 129);
  int32_t s = lvfixed::WrapAdd(a, b);
  return s < a ? INT32_MAX : s;
}

// f > 2^31 gives INT32_MAX, f < -2^31 gives INT32_MIN, otherwise truncation.
// 2^31 itself saturates too, and NaN gives 0.
int32_t lvFloatToIntSat(float f);

template <class T>
inline void lvSwap(T& a, T& b) {
  T t = a;
  a = b;
  b = t;
}

// ---------------------------------------------------------------------------
// Wide and saturating helpers: use these instead of casts where a product or
// sum must not wrap.

// The exact 64-bit product of two raw words (32 fraction bits).
constexpr int64_t lvMulWide(lvNumber a, lvNumber b) {
  return a.RawWide() * b.RawWide();
}

// A 64-bit raw value (16 fraction bits) clamped into the number range.
constexpr lvNumber lvSatFromWide(int64_t raw) {
  return lvNumber::FromRaw(raw > INT32_MAX   ? INT32_MAX
                           : raw < INT32_MIN ? INT32_MIN
                                             : static_cast<int32_t>(raw));
}

constexpr lvNumber lvSatAddNumber(lvNumber a, lvNumber b) {
  return lvSatFromWide(a.RawWide() + b.RawWide());
}
constexpr lvNumber lvSatSubNumber(lvNumber a, lvNumber b) {
  return lvSatFromWide(a.RawWide() - b.RawWide());
}
// a * b with the product's bits 16 and up clamped instead of wrapped.
constexpr lvNumber lvSatMulNumber(lvNumber a, lvNumber b) {
  return lvSatFromWide(lvMulWide(a, b) >> 16);
}
// a * b / c from the exact 64-bit product, truncated toward zero, saturated.
// c zero gives Max or Min by the sign of the product (0 for a zero product).
constexpr lvNumber lvMulDiv(lvNumber a, lvNumber b, lvNumber c) {
  return c.Raw() == 0 ? lvSatFromWide(lvMulWide(a, b) > 0   ? INT64_MAX
                                      : lvMulWide(a, b) < 0 ? INT64_MIN
                                                            : 0)
                      : lvSatFromWide(lvMulWide(a, b) / c.RawWide());
}

// ---------------------------------------------------------------------------
// Fixed-point functions (lvnumber.cpp). Deterministic bit for bit.

lvNumber lvSin(lvNumber radians);
lvNumber lvCos(lvNumber radians);
// Kernels on a phase, where 2^31 stands for pi/2; results in Q31 (2^31 is 1).
int32_t lvTrigPolynomial(int32_t phase);  // cosine
int32_t lvSinPolynomial(int32_t phase);   // sine

lvNumber lvDegToRad(lvNumber degrees);
lvNumber lvRadToDeg(lvNumber radians);

lvNumber lvSqrt(lvNumber x);
// floor(sqrt(a) * 2^15) for a below 2^30 (defined bit for bit for every a).
uint32_t lvIntSqrt(uint32_t a);
// The square root of v, rounded half up, over the whole 64-bit range.
uint64_t lvIntSqrt64(uint64_t v);

lvNumber lvExp(lvNumber x);
int32_t lvExpKernel(int32_t raw);

lvNumber lvAsin(lvNumber x);
lvNumber lvAcos(lvNumber x);
lvNumber lvAtan(lvNumber x);
// Arc tangent of a non-negative 12.20 value, as a 12.20 angle.
int64_t lvAtanReduce(int64_t t);
int64_t lvAtanKernel(int64_t t);

// x modulo m in [0, m) for m > 0; m equal to 0 gives 0.
int32_t lvPositiveMod(int32_t x, int32_t m);
// x modulo m in [0, m] for m > 0; m equal to Zero gives Zero.
lvNumber lvNumberMod(lvNumber x, lvNumber m);
// x - Floor(x / m) * m with the number operators.
lvNumber lvFloorMod(lvNumber x, lvNumber m);
