// Arithmetic on 64-bit 16.16 values formed from raw words, for quantities
// (gradient vectors, their squares and quotients) that outgrow the 32-bit
// number range. Products and quotients never overflow: where the exact value
// would not fit, precision is given up first.
#pragma once

#include <stdint.h>

#include "lvnumber.h"

inline uint64_t lvMagnitude64(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Significant bits of |v|.
inline int lvBitLength64(int64_t v) {
  uint64_t m = lvMagnitude64(v);
  int bits = 0;
  while (m != 0) {
    ++bits;
    m >>= 1;
  }
  return bits;
}

// Product of two 64-bit 16.16 values: exact while it fits, else the larger
// operand loses its fraction first (and the product wraps only beyond 2^63).
inline int64_t lvWideMul(int64_t a, int64_t b) {
  const int la = lvBitLength64(a);
  const int lb = lvBitLength64(b);
  if (la + lb < 48)
    return (a * b) >> 16;
  const uint64_t wrapped = la >= lb ? static_cast<uint64_t>(a >> 16) * static_cast<uint64_t>(b)
                                    : static_cast<uint64_t>(a) * static_cast<uint64_t>(b >> 16);
  return static_cast<int64_t>(wrapped);
}

// num x 2^shift / den, truncated toward zero, held within +-2^62. den must not
// be 0.
inline int64_t lvWideDivScaled(int64_t num, int shift, int64_t den) {
  if (lvBitLength64(num) + shift < 63)
    return static_cast<int64_t>(static_cast<uint64_t>(num) << shift) / den;
  const bool negative = (num < 0) != (den < 0);
  const uint64_t n = lvMagnitude64(num);
  const uint64_t d = lvMagnitude64(den);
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
