// Driver maths: 4x4 products of float and tagged matrices, projection to
// window coordinates, the 16.16 inverse transpose, a 16.16 reciprocal square
// root and float 3-vector normalisation through it.
//
// Terminology: a matrix is 16 values in GL order, element (row r, column c)
// at index 4c + r. A tagged matrix is a transform record whose value format
// says whether its values are floats (30) or 16.16 fixed point (31).
#pragma once

#include <stdint.h>
#include <string.h>

namespace polydriver {

constexpr uint32_t kValueFormatFloat = 30;
constexpr uint32_t kValueFormatFixed = 31;

// The runtime's 72-byte transform record: type, 16 values, value format.
struct TransformRecord {
  uint32_t type;
  uint32_t values[16];  // float bits or 16.16 values, by valueFormat
  uint32_t valueFormat;
};
static_assert(sizeof(TransformRecord) == 72, "transform record");

inline int MatrixIndex(int row, int column) {
  return 4 * column + row;
}

// The float with the given bits, and back.
inline float BitsToFloat(uint32_t bits) {
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}
inline uint32_t FloatToBits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The identity matrix as a float record of the given transform type.
TransformRecord IdentityTransform(uint32_t type);

float FixedToFloat(int32_t value);
// A value of a record as a float: float bits for the float format, else 16.16.
float TaggedWord(uint32_t bits, uint32_t valueFormat);
// Value i of a record as a float, converted from 16.16 unless the record is float.
float TaggedValue(const TransformRecord& record, int index);

// out = a x b in floats. out may be a but not b.
void MultiplyMatrix4Float(float* out, const float* a, const float* b);
void MultiplyTaggedMatrices4(float* out, TransformRecord a, TransformRecord b);
void MultiplyTaggedMatrixByFloat4(float* out, TransformRecord a, const float* b);

// out = {window x, window y, depth} of point (x, y, z) through m and viewport
// {x, y, width, height}.
void ProjectToViewport(const float* point, const float* m, const int32_t* viewport, float* out);

// dst = transpose of the inverse of src, 16.16. A singular src gives zeros
// (and the answer false) instead of a division by zero.
bool InvertMatrix4Fixed(const int32_t* src, int32_t* dst);

// Float to 32-bit integer, truncating and saturating as the handheld's
// conversion instruction does (NaN gives 0).
int32_t SaturatingFloatToInt(float f);

// 1 / sqrt(x) in 16.16 for an unsigned 16.16 x.
int32_t FixedReciprocalSqrt(uint32_t x);
// The 64-entry seed table of FixedReciprocalSqrt.
uint32_t ReciprocalSqrtSeed(int index);

// v = v / |v| in place; a zero vector stays zero.
void NormalizeVector3(float* v);

}  // namespace polydriver
