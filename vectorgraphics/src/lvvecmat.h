// 2- and 3-component vectors of lvNumber and the 3x3 matrix that carries
// every transform of the library.
//
// lvMatrix3 is row-major (element [r][c] is number 3r + c) and is applied to
// column vectors: (x, y) maps to (m00 x + m01 y + m02, m10 x + m11 y + m12).
// It is affine when its last row is exactly (0, 0, 1). All arithmetic is that
// of lvNumber (wrapping) unless a function says it computes 64-bit.
#pragma once

#include <stdint.h>

#include "lvdebug.h"
#include "lvnumber.h"

class lvVector2 {
 public:
  constexpr lvVector2() : x(lvNumber::Zero), y(lvNumber::Zero) {}
  constexpr lvVector2(lvNumber px, lvNumber py) : x(px), y(py) {}

  void Set(lvNumber px, lvNumber py) {
    x = px;
    y = py;
  }
  constexpr bool operator==(const lvVector2& v) const { return x == v.x && y == v.y; }
  constexpr bool operator!=(const lvVector2& v) const { return x != v.x || y != v.y; }
  constexpr lvVector2 operator+(const lvVector2& v) const { return lvVector2(x + v.x, y + v.y); }
  constexpr lvVector2 operator-(const lvVector2& v) const { return lvVector2(x - v.x, y - v.y); }
  lvVector2& operator+=(const lvVector2& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  lvVector2& operator-=(const lvVector2& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  constexpr lvVector2 operator*(lvNumber s) const { return lvVector2(x * s, y * s); }
  lvVector2& operator*=(lvNumber s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr lvVector2 Negate() const { return lvVector2(x.Negate(), y.Negate()); }
  constexpr bool IsZero() const { return x == lvNumber::Zero && y == lvNumber::Zero; }

  // lvIntSqrt64 of the sum of the squared raw words, as a raw word; lengths
  // beyond the number range give lvNumber::Max.
  lvNumber Length() const;
  // Scales to unit length in place. False (vector unchanged) for the zero vector.
  bool Normalize();

  lvNumber x;
  lvNumber y;
};

constexpr lvVector2 operator*(lvNumber s, const lvVector2& v) {
  return v * s;
}

constexpr lvNumber lvDot(const lvVector2& a, const lvVector2& b) {
  return a.x * b.x + a.y * b.y;
}
constexpr lvVector2 lvPerpLeft(const lvVector2& v) {
  return lvVector2(-v.y, v.x);
}
constexpr lvVector2 lvPerpRight(const lvVector2& v) {
  return lvVector2(v.y, -v.x);
}
// (y, -x) when right is true, else (-y, x).
constexpr lvVector2 lvPerpendicular(const lvVector2& v, bool right) {
  return right ? lvPerpRight(v) : lvPerpLeft(v);
}
// Range-scaled unit vector: squares neither overflow nor vanish. (0, 0) for zero.
lvVector2 lvUnitVector(const lvVector2& v);
constexpr lvVector2 lvMakeVector2(lvNumber x, lvNumber y) {
  return lvVector2(x, y);
}

class lvVector3 {
 public:
  constexpr lvVector3() : x(lvNumber::Zero), y(lvNumber::Zero), z(lvNumber::Zero) {}
  constexpr lvVector3(lvNumber px, lvNumber py, lvNumber pz) : x(px), y(py), z(pz) {}

  void Set(lvNumber px, lvNumber py, lvNumber pz) {
    x = px;
    y = py;
    z = pz;
  }
  lvVector3& operator*=(lvNumber s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // Coordinate i (0 to 2); any other index fails the check and yields x.
  lvNumber& operator[](int i);
  const lvNumber& operator[](int i) const;

  lvNumber x;
  lvNumber y;
  lvNumber z;
};

class lvMatrix3 {
 public:
  // The identity.
  lvMatrix3() { SetIdentity(); }
  lvMatrix3(lvNumber m00, lvNumber m01, lvNumber m02, lvNumber m10, lvNumber m11, lvNumber m12,
            lvNumber m20, lvNumber m21, lvNumber m22) {
    Set(m00, m01, m02, m10, m11, m12, m20, m21, m22);
  }

  void SetIdentity();
  void Set(lvNumber m00, lvNumber m01, lvNumber m02, lvNumber m10, lvNumber m11, lvNumber m12,
           lvNumber m20, lvNumber m21, lvNumber m22);

  // Row r (0 to 2); any other index fails the check and yields row 0.
  lvVector3& operator[](int r);
  const lvVector3& operator[](int r) const;

  lvMatrix3 operator*(const lvMatrix3& n) const;
  lvMatrix3& operator*=(const lvMatrix3& n);  // this = this * n
  lvVector3 Transform(const lvVector3& v) const;
  bool IsAffine() const;
  // Inverts in place. False, with the matrix unchanged, when the determinant
  // is 0 or an element of the inverse does not fit the number range.
  bool Invert();

  // Element k in row-major order (0 to 8), for the formulas that number them.
  lvNumber& At(int k) { return rows_[k / 3][k % 3]; }
  const lvNumber& At(int k) const { return rows_[k / 3][k % 3]; }

 private:
  lvVector3 rows_[3];
};

// All nine elements equal.
bool lvMatricesEqual(const lvMatrix3& a, const lvMatrix3& b);

// Affine point and vector transforms (the matrix must be affine).
lvVector2 lvTransformPoint(const lvMatrix3& m, const lvVector2& p);
lvVector2 lvTransformVector(const lvMatrix3& m, const lvVector2& v);
// lvTransformPoint kept in 64 bits: the same truncated products, summed
// without wrapping, so points that leave the number range stay where they
// are (raw 16.16 units in x[0], x[1]).
void lvTransformPointWide(const lvMatrix3& m, const lvVector2& p, int64_t out[2]);
lvNumber lvMatrixDeterminant(const lvMatrix3& m);
// A copy of m inverted by Invert; the unchanged copy when Invert fails.
lvMatrix3 lvMatrixInverse(const lvMatrix3& m);
// The inverse as nine signed 64-bit values with 24 fraction bits, row-major.
// False, with out untouched, when the determinant is 0.
bool lvMatrixInverse64(const lvMatrix3& m, int64_t out[9]);
