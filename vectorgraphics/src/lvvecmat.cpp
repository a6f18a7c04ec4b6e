// Vectors and 3x3 matrices of lvNumber.
#include "lvvecmat.h"

namespace {

// ---------------------------------------------------------------------------
// Exact signed 128-bit arithmetic for the matrix inverse, whose intermediate
// products and cofactors do not always fit 64 bits. Two's complement.
struct Int128 {
  uint64_t hi;
  uint64_t lo;
};

Int128 FromInt64(int64_t v) {
  return {v < 0 ? ~uint64_t(0) : 0, static_cast<uint64_t>(v)};
}
bool IsNegative(Int128 a) {
  return (a.hi >> 63) != 0;
}
bool IsZero(Int128 a) {
  return a.hi == 0 && a.lo == 0;
}

Int128 Add(Int128 a, Int128 b) {
  const uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}
Int128 Negate(Int128 a) {
  const uint64_t lo = ~a.lo + 1;
  return {~a.hi + (lo == 0 ? 1 : 0), lo};
}
Int128 Sub(Int128 a, Int128 b) {
  return Add(a, Negate(b));
}
Int128 Abs(Int128 a) {
  return IsNegative(a) ? Negate(a) : a;
}

Int128 ShiftLeft(Int128 a, int n) {
  if (n == 0)
    return a;
  if (n >= 64)
    return {a.lo << (n - 64), 0};
  return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}
// Arithmetic shift right by 0 < n < 64.
Int128 ShiftRight(Int128 a, int n) {
  return {static_cast<uint64_t>(static_cast<int64_t>(a.hi) >> n), (a.lo >> n) | (a.hi << (64 - n))};
}

Int128 UnsignedProduct(uint64_t a, uint64_t b) {
  const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFFu)};
}
uint64_t Magnitude(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : v;
}
Int128 Product(int64_t a, int64_t b) {
  const Int128 p = UnsignedProduct(Magnitude(a), Magnitude(b));
  return (a < 0) != (b < 0) ? Negate(p) : p;
}

bool UnsignedLess(Int128 a, Int128 b) {
  return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}

// Truncating division of magnitudes below 2^126 by binary long division.
Int128 UnsignedQuotient(Int128 n, Int128 d) {
  Int128 q = {0, 0};
  Int128 r = {0, 0};
  for (int i = 127; i >= 0; --i) {
    const uint64_t bit = i >= 64 ? (n.hi >> (i - 64)) & 1 : (n.lo >> i) & 1;
    r = ShiftLeft(r, 1);
    r.lo |= bit;
    if (!UnsignedLess(r, d)) {
      r = Sub(r, d);
      if (i >= 64)
        q.hi |= uint64_t(1) << (i - 64);
      else
        q.lo |= uint64_t(1) << i;
    }
  }
  return q;
}

// The 64-bit value of a when it fits.
bool ToInt64(Int128 a, int64_t* out) {
  if (a.hi != (IsNegative({a.lo, 0}) ? ~uint64_t(0) : 0))
    return false;
  *out = static_cast<int64_t>(a.lo);
  return true;
}

// Truncating quotient n / d; false when it does not fit 64 bits. d must not
// be zero.
bool QuotientToInt64(Int128 n, Int128 d, int64_t* q) {
  int64_t n64, d64;
  if (ToInt64(n, &n64) && ToInt64(d, &d64) && !(n64 == INT64_MIN && d64 == -1)) {
    *q = n64 / d64;
    return true;
  }
  const Int128 magnitude = UnsignedQuotient(Abs(n), Abs(d));
  return ToInt64(IsNegative(n) != IsNegative(d) ? Negate(magnitude) : magnitude, q);
}

// Truncating quotient n / d as a raw word; false when it does not fit 32 bits.
// d must not be zero.
bool QuotientToRaw(Int128 n, Int128 d, int32_t* raw) {
  int64_t q;
  if (!QuotientToInt64(n, d, &q))
    return false;
  if (q < INT32_MIN || q > INT32_MAX)
    return false;
  *raw = static_cast<int32_t>(q);
  return true;
}

int64_t Wide(lvNumber n) {
  return n.RawWide();
}

// The exact number product: the 64-bit product shifted right by 16 (floor).
int64_t ExactNumberProduct(lvNumber a, lvNumber b) {
  return lvMulWide(a, b) >> 16;
}

}  // namespace

// ---------------------------------------------------------------------------
// lvVector2

lvNumber lvVector2::Length() const {
  const uint64_t ax = Magnitude(x.Raw());
  const uint64_t ay = Magnitude(y.Raw());
  const uint64_t root = lvIntSqrt64(ax * ax + ay * ay);
  return root > INT32_MAX ? lvNumber::Max : lvNumber::FromRaw(static_cast<int32_t>(root));
}

bool lvVector2::Normalize() {
  const uint64_t ax = Magnitude(x.Raw());
  const uint64_t ay = Magnitude(y.Raw());
  const uint64_t s = ax * ax + ay * ay;
  if (s == 0)
    return false;
  const uint64_t root = lvIntSqrt64(s);
  // One / length overflows for lengths of at most two raw units, and a length
  // beyond the number range has no raw word: scale through lvUnitVector there.
  if (root <= 2 || root > INT32_MAX) {
    *this = lvUnitVector(*this);
    return true;
  }
  const lvNumber f = lvNumber::One / lvNumber::FromRaw(static_cast<int32_t>(root));
  x *= f;
  y *= f;
  return true;
}

lvVector2 lvUnitVector(const lvVector2& v) {
  const lvNumber ax = v.x > lvNumber::Zero ? v.x : v.x.Negate();
  const lvNumber ay = v.y > lvNumber::Zero ? v.y : v.y.Negate();
  int64_t m = lvMax64(ax.RawWide(), ay.RawWide());
  lvNumber sx, sy;
  if (ax < lvNumber::One && ay < lvNumber::One) {
    int i = 0;
    while ((m & 0x10000) == 0 && i != 32) {
      m <<= 1;
      ++i;
    }
    sx = v.x << i;
    sy = v.y << i;
  } else {
    int j = 0;
    while ((m & 0xFFF00000) != 0 && j != 32) {
      m >>= 1;
      ++j;
    }
    sx = v.x >> j;
    sy = v.y >> j;
  }
  lvNumber s = sx * sx + sy * sy;
  if (s != lvNumber::Zero)
    s = lvNumber::One / lvSqrt(s);
  return lvVector2(sx * s, sy * s);
}

// ---------------------------------------------------------------------------
// lvVector3

lvNumber& lvVector3::operator[](int i) {
  DEBUGCHK_LINE(i >= 0 && i <= 2, 173);
  return i == 1 ? y : i == 2 ? z : x;
}

const lvNumber& lvVector3::operator[](int i) const {
  DEBUGCHK_LINE(i >= 0 && i <= 2, 174);
  return i == 1 ? y : i == 2 ? z : x;
}

// ---------------------------------------------------------------------------
// lvMatrix3

void lvMatrix3::SetIdentity() {
  const lvNumber o = lvNumber::One, z = lvNumber::Zero;
  Set(o, z, z, z, o, z, z, z, o);
}

void lvMatrix3::Set(lvNumber m00, lvNumber m01, lvNumber m02, lvNumber m10, lvNumber m11,
                    lvNumber m12, lvNumber m20, lvNumber m21, lvNumber m22) {
  rows_[0].Set(m00, m01, m02);
  rows_[1].Set(m10, m11, m12);
  rows_[2].Set(m20, m21, m22);
}

lvVector3& lvMatrix3::operator[](int r) {
  DEBUGCHK_LINE(r >= 0 && r <= 2, 342);
  return rows_[r >= 0 && r <= 2 ? r : 0];
}

const lvVector3& lvMatrix3::operator[](int r) const {
  DEBUGCHK_LINE(r >= 0 && r <= 2, 343);
  return rows_[r >= 0 && r <= 2 ? r : 0];
}

lvMatrix3 lvMatrix3::operator*(const lvMatrix3& n) const {
  lvMatrix3 product;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      product.At(3 * i + j) =
          At(3 * i) * n.At(j) + At(3 * i + 1) * n.At(3 + j) + At(3 * i + 2) * n.At(6 + j);
    }
  }
  return product;
}

lvMatrix3& lvMatrix3::operator*=(const lvMatrix3& n) {
  return *this = *this * n;
}

lvVector3 lvMatrix3::Transform(const lvVector3& v) const {
  lvVector3 out;
  for (int i = 0; i < 3; ++i)
    out[i] = rows_[i].x * v.x + rows_[i].y * v.y + rows_[i].z * v.z;
  return out;
}

bool lvMatricesEqual(const lvMatrix3& a, const lvMatrix3& b) {
  for (int k = 0; k < 9; ++k) {
    if (a.At(k) != b.At(k))
      return false;
  }
  return true;
}

bool lvMatrix3::IsAffine() const {
  return rows_[2].x == lvNumber::Zero && rows_[2].y == lvNumber::Zero &&
         rows_[2].z == lvNumber::One;
}

// The inverse through the adjugate. The first column comes from cofactors with
// 16 fraction bits, the determinant has 36, the other six entries come from
// exact products with 32. A small determinant (below 2^35) divides the
// numerators shifted up; a large one divides by the determinant shifted down.
// Everything is computed exactly, so the result equals the plain 64-bit steps
// wherever those do not overflow; an entry that does not fit the number range
// fails the inversion instead of wrapping.
bool lvMatrix3::Invert() {
  const lvMatrix3& m = *this;
  auto e = [&m](int k) { return m.At(k); };
  const int64_t a[3] = {
      ExactNumberProduct(e(4), e(8)) - ExactNumberProduct(e(7), e(5)),
      ExactNumberProduct(e(6), e(5)) - ExactNumberProduct(e(3), e(8)),
      ExactNumberProduct(e(3), e(7)) - ExactNumberProduct(e(6), e(4)),
  };
  Int128 det = {0, 0};
  for (int i = 0; i < 3; ++i)
    det = Add(det, ShiftLeft(Product(Wide(e(i)), a[i]), 4));
  if (IsZero(det))
    return false;

  auto cofactor = [&e](int p, int q, int r, int s) {
    return Sub(Product(Wide(e(p)), Wide(e(q))), Product(Wide(e(r)), Wide(e(s))));
  };
  // Cij of row i, column j = 1 and 2.
  const Int128 c[3][2] = {
      {cofactor(7, 2, 1, 8), cofactor(1, 5, 4, 2)},
      {cofactor(0, 8, 6, 2), cofactor(3, 2, 0, 5)},
      {cofactor(6, 1, 0, 7), cofactor(0, 4, 3, 1)},
  };

  const Int128 magnitude = Abs(det);
  const bool small = magnitude.hi == 0 && magnitude.lo < (uint64_t(1) << 35);
  int32_t raw[9];
  for (int i = 0; i < 3; ++i) {
    bool ok;
    if (small) {
      ok = QuotientToRaw(ShiftLeft(FromInt64(a[i]), 36), det, &raw[3 * i]) &&
           QuotientToRaw(ShiftLeft(c[i][0], 20), det, &raw[3 * i + 1]) &&
           QuotientToRaw(ShiftLeft(c[i][1], 20), det, &raw[3 * i + 2]);
    } else {
      const Int128 det16 = ShiftRight(det, 16);
      const Int128 det20 = ShiftRight(det, 20);
      ok = QuotientToRaw(ShiftLeft(FromInt64(a[i]), 20), det16, &raw[3 * i]) &&
           QuotientToRaw(c[i][0], det20, &raw[3 * i + 1]) &&
           QuotientToRaw(c[i][1], det20, &raw[3 * i + 2]);
    }
    if (!ok)
      return false;
  }
  for (int k = 0; k < 9; ++k)
    At(k) = lvNumber::FromRaw(raw[k]);
  return true;
}

// ---------------------------------------------------------------------------
// Free helpers

lvVector2 lvTransformPoint(const lvMatrix3& m, const lvVector2& p) {
  DEBUGCHK_LINE(m.IsAffine(), 285);
  return lvVector2(m.At(0) * p.x + m.At(1) * p.y + m.At(2),
                   m.At(3) * p.x + m.At(4) * p.y + m.At(5));
}

lvVector2 lvTransformVector(const lvMatrix3& m, const lvVector2& v) {
  DEBUGCHK_LINE(m.IsAffine(), 287);
  return lvVector2(m.At(0) * v.x + m.At(1) * v.y, m.At(3) * v.x + m.At(4) * v.y);
}

void lvTransformPointWide(const lvMatrix3& m, const lvVector2& p, int64_t out[2]) {
  DEBUGCHK_LINE(m.IsAffine(), 285);
  for (int row = 0; row < 2; ++row)
    out[row] = (lvMulWide(m.At(3 * row), p.x) >> 16) + (lvMulWide(m.At(3 * row + 1), p.y) >> 16) +
               m.At(3 * row + 2).RawWide();
}

lvNumber lvMatrixDeterminant(const lvMatrix3& m) {
  auto e = [&m](int k) { return m.At(k); };
  return e(0) * (e(4) * e(8) - e(7) * e(5)) + e(1) * (e(6) * e(5) - e(3) * e(8)) +
         e(2) * (e(3) * e(7) - e(6) * e(4));
}

lvMatrix3 lvMatrixInverse(const lvMatrix3& m) {
  lvMatrix3 inverse = m;
  inverse.Invert();
  return inverse;
}

// The steps of 24 fraction bits, each formed exactly: cofactors from 64-bit
// products of raw words shifted right by 8, the determinant and every
// numerator in 128 bits. An entry that does not fit 64 bits fails the
// inversion (out untouched) instead of wrapping into a wrong value.
bool lvMatrixInverse64(const lvMatrix3& m, int64_t out[9]) {
  auto e = [&m](int k) { return Wide(m.At(k)); };
  auto cofactor = [&](int p, int q, int r, int t) {
    return ((e(p) * e(q)) >> 8) - ((e(r) * e(t)) >> 8);
  };
  const int64_t c[3] = {cofactor(4, 8, 7, 5), cofactor(6, 5, 3, 8), cofactor(3, 7, 6, 4)};
  Int128 det = {0, 0};
  for (int i = 0; i < 3; ++i)
    det = Add(det, ShiftRight(Product(e(i), c[i]), 16));
  if (IsZero(det))
    return false;
  // Row i, column j of the result from the cofactor of the transposed place.
  const int64_t numerators[9] = {c[0], cofactor(7, 2, 1, 8), cofactor(1, 5, 4, 2),
                                 c[1], cofactor(0, 8, 6, 2), cofactor(3, 2, 0, 5),
                                 c[2], cofactor(6, 1, 0, 7), cofactor(0, 4, 3, 1)};
  int64_t result[9];
  for (int k = 0; k < 9; ++k)
    if (!QuotientToInt64(ShiftLeft(FromInt64(numerators[k]), 24), det, &result[k]))
      return false;
  for (int k = 0; k < 9; ++k)
    out[k] = result[k];
  return true;
}
