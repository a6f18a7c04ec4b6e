// Independent references for the fixed-point tests: the documented steps of
// each routine written out plainly on 64-bit integers, without the library's
// helpers. They give the golden values where no table lists them.
#pragma once

#include <stdint.h>

namespace ref {

inline int32_t S32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}
inline int32_t Hi(int64_t a, int64_t b) {
  return static_cast<int32_t>((a * b) >> 32);
}

inline int32_t Trig(int32_t p) {
  uint32_t c = static_cast<uint32_t>(Hi(p, p)) * 2u;
  if (c >= 0x80000000u)
    c = ~c;
  int64_t d = -409311;
  const int64_t ks[5] = {7883303, -89604669, 544750757, -1324675866, 0x1FFFFFFF};
  for (int64_t k : ks)
    d = S32(Hi(d, static_cast<int32_t>(c)) + k);
  return S32(d * 4);
}
inline int32_t SinPoly(int32_t p) {
  return p >= 0 ? Trig(S32(int64_t(0x7FFFFFFF) - p))
                : S32(-int64_t(Trig(S32(int64_t(p) + 0x7FFFFFFF))));
}
inline int32_t Reduce(int32_t r) {
  int32_t b = r % 411775;
  if (b < -205887)
    b += 411775;
  if (b > 205887)
    b -= 411775;
  return b;
}
inline int32_t Near(int32_t a, int32_t b) {
  return (a > b ? a - b : b - a) < 2;
}
inline int32_t Ph(int32_t b) {
  return S32(int64_t(b) * 20860);
}

// Cosine and sine as documented, the wrap of the last case included.
inline int32_t Cos(int32_t r) {
  int32_t b = Reduce(r);
  if (Near(b, 0))
    return 65536;
  if (Near(b, 205887) || Near(b, -205887))
    return -65536;
  if (Near(b, 102944))
    return 0;
  if (b >= -102944 && b <= 102944)
    return Trig(Ph(b)) >> 15;
  if (b > 102944)
    return -(Trig(Ph(205887 - b)) >> 15);
  return -(Trig(Ph(b - 205887)) >> 15);
}
inline int32_t SinAsDocumented(int32_t r) {
  int32_t b = Reduce(r);
  if (Near(b, 0) || Near(b, 205887) || Near(b, -205887))
    return 0;
  if (Near(b, 102944))
    return 65536;
  if (b >= -102944 && b < 102944)
    return SinPoly(Ph(b)) >> 15;
  if (b > 102944)
    return SinPoly(Ph(205887 - b)) >> 15;
  return -(SinPoly(Ph(b - 205887)) >> 15);
}

// Digit-by-digit 64-bit root with the top two bits of v dropped.
inline uint64_t IntSqrt64Documented(uint64_t v) {
  uint64_t rem = v << 2, bit = uint64_t(1) << 62, root = 0;
  for (int i = 0; i < 32; ++i) {
    uint64_t t = bit + root;
    root >>= 1;
    if (t <= rem) {
      rem -= t;
      root |= bit;
    }
    bit >>= 2;
  }
  return (root >> 1) + (root & 1);
}

// Number product and quotient as documented, on plain 64-bit integers.
inline int32_t Mul(int32_t a, int32_t b) {
  return S32((int64_t(a) * b) >> 16);
}
inline int32_t Div(int32_t a, int32_t b) {
  return b == 0 ? S32(int64_t(static_cast<uint32_t>(a)) << 16) : S32((int64_t(a) * 65536) / b);
}

// The documented inverse, for matrices whose steps do not overflow 64 bits.
inline bool Invert(const int32_t m[9], int32_t out[9]) {
  int64_t a[3] = {int64_t(Mul(m[4], m[8])) - Mul(m[7], m[5]),
                  int64_t(Mul(m[6], m[5])) - Mul(m[3], m[8]),
                  int64_t(Mul(m[3], m[7])) - Mul(m[6], m[4])};
  int64_t det = m[0] * (a[0] * 16) + m[1] * (a[1] * 16) + m[2] * (a[2] * 16);
  if (det == 0)
    return false;
  auto c = [&](int p, int q, int r, int s) { return int64_t(m[p]) * m[q] - int64_t(m[r]) * m[s]; };
  int64_t cc[3][2] = {{c(7, 2, 1, 8), c(1, 5, 4, 2)},
                      {c(0, 8, 6, 2), c(3, 2, 0, 5)},
                      {c(6, 1, 0, 7), c(0, 4, 3, 1)}};
  bool small = (det < 0 ? -det : det) < (int64_t(1) << 35);
  for (int i = 0; i < 3; ++i) {
    if (small) {
      out[3 * i] = S32((int64_t(S32(a[i] * 16)) * 4294967296LL) / det);
      out[3 * i + 1] = S32((cc[i][0] * 1048576) / det);
      out[3 * i + 2] = S32((cc[i][1] * 1048576) / det);
    } else {
      out[3 * i] = S32((a[i] * 1048576) / (det >> 16));
      out[3 * i + 1] = S32(cc[i][0] / (det >> 20));
      out[3 * i + 2] = S32(cc[i][1] / (det >> 20));
    }
  }
  return true;
}

}  // namespace ref
