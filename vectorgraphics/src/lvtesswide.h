// Exact 128-bit products for the tessellator's geometric predicates.
//
// Terminology: points are raw 16.16 words (signed 32-bit). Differences of two
// points need 33 bits, products of differences 66 bits and the sum of two
// such products 67 bits, so orientation and projection tests are done on a
// signed 128-bit value held as two 64-bit halves. This keeps every decision
// of the sweep exact for the whole 16.16 range, on 32-bit builds too.
#pragma once

#include <stdint.h>

struct lvWide128 {
  uint64_t lo;
  int64_t hi;
};

// Signed 64 x 64 -> 128-bit product.
inline lvWide128 lvWideMul(int64_t a, int64_t b) {
  bool negative = (a < 0) != (b < 0);
  uint64_t ua = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  uint64_t ub = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
  uint64_t a0 = ua & 0xFFFFFFFFu, a1 = ua >> 32;
  uint64_t b0 = ub & 0xFFFFFFFFu, b1 = ub >> 32;
  uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  uint64_t lo = (p00 & 0xFFFFFFFFu) | (middle << 32);
  uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
  if (negative) {
    lo = ~lo + 1;
    hi = ~hi + (lo == 0 ? 1 : 0);
  }
  lvWide128 r = {lo, static_cast<int64_t>(hi)};
  return r;
}

inline lvWide128 lvWideSub(lvWide128 a, lvWide128 b) {
  uint64_t lo = a.lo - b.lo;
  uint64_t borrow = a.lo < b.lo ? 1 : 0;
  lvWide128 r = {
      lo, static_cast<int64_t>(static_cast<uint64_t>(a.hi) - static_cast<uint64_t>(b.hi) - borrow)};
  return r;
}

inline lvWide128 lvWideAdd(lvWide128 a, lvWide128 b) {
  uint64_t lo = a.lo + b.lo;
  uint64_t carry = lo < a.lo ? 1 : 0;
  lvWide128 r = {
      lo, static_cast<int64_t>(static_cast<uint64_t>(a.hi) + static_cast<uint64_t>(b.hi) + carry)};
  return r;
}

// -1, 0 or +1.
inline int lvWideSign(lvWide128 a) {
  if (a.hi < 0)
    return -1;
  return (a.hi > 0 || a.lo != 0) ? 1 : 0;
}

inline int lvWideCompare(lvWide128 a, lvWide128 b) {
  return lvWideSign(lvWideSub(a, b));
}

inline double lvWideToDouble(lvWide128 a) {
  return static_cast<double>(a.hi) * 18446744073709551616.0 + static_cast<double>(a.lo);
}

// The exact route of lvProductDifferenceSign, out of line so that the
// double-precision route stays small enough to inline everywhere.
int lvProductDifferenceSignExact(int64_t a, int64_t b, int64_t c, int64_t d);

// Sign of a * b - c * d for factors of up to 34 bits, exactly.
// Most calls are decided in double precision: each product is within a
// relative 2^-53 of the truth, so a difference larger than 2^-50 of their
// sum has the right sign; only the close calls take the exact route. Products
// below 2^53 are exact integers, and the rounded difference of two exact
// values has their difference's sign, so small factors (collinear points
// among them) never need the exact route.
inline int lvProductDifferenceSign(int64_t a, int64_t b, int64_t c, int64_t d) {
#if defined(__SIZEOF_INT128__)
  // Where the compiler has 128-bit integers, two multiplications settle
  // every call exactly, faster than the double-precision filter.
  __extension__ typedef __int128 Wide;
  const Wide det = static_cast<Wide>(a) * b - static_cast<Wide>(c) * d;
  return (det > 0) - (det < 0);
#else
  double left = static_cast<double>(a) * static_cast<double>(b);
  double right = static_cast<double>(c) * static_cast<double>(d);
  double det = left - right;
  double bound = (left < 0 ? -left : left) + (right < 0 ? -right : right);
  if (bound < 9007199254740992.0)  // 2^53
    return det > 0 ? 1 : (det < 0 ? -1 : 0);
  if (det > bound * 8.9e-16)
    return 1;
  if (det < -bound * 8.9e-16)
    return -1;
  return lvProductDifferenceSignExact(a, b, c, d);
#endif
}

// Sign of the z component of (b - a) x (c - a): +1 when c lies to the left
// of the direction a -> b, -1 to the right, 0 on the line.
inline int lvOrient(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
  return lvProductDifferenceSign(bx - ax, cy - ay, by - ay, cx - ax);
}
