#include "drivermath.h"

#include <string.h>

namespace polydriver {

namespace {

// Floor of log2 of a 4-bit value (0 for 0).
const uint8_t kFloorLog2[16] = {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};

// Entry i is floor(2^24 / sqrt(i)), entry 0 the largest positive value; entry
// 18 is three below that rule, as the handheld's table has it.
const uint32_t kRsqrtSeed[64] = {
    0x7FFFFFFF, 0x1000000, 0xB504F3, 0x93CD3A, 0x800000, 0x727C97, 0x6882F5, 0x60C247,
    0x5A8279,   0x555555,  0x50F44D, 0x4D2FD8, 0x49E69D, 0x47006A, 0x446B3B, 0x421952,
    0x400000,   0x3E16D0,  0x3C56F8, 0x3ABAFD, 0x393E4B, 0x37DD20, 0x369452, 0x356133,
    0x34417A,   0x333333,  0x3234AA, 0x314468, 0x306123, 0x2F89BA, 0x2EBD2E, 0x2DFA9C,
    0x2D413C,   0x2C905A,  0x2BE754, 0x2B459B, 0x2AAAAA, 0x2A160D, 0x298757, 0x28FE28,
    0x287A26,   0x27FB00,  0x27806C, 0x270A25, 0x2697EC, 0x262987, 0x25BEC1, 0x255768,
    0x24F34E,   0x249249,  0x243430, 0x23D8E0, 0x238035, 0x232A0F, 0x22D651, 0x2284DF,
    0x22359D,   0x21E874,  0x219D4C, 0x21540F, 0x210CA9, 0x20C706, 0x208314, 0x2040C2,
};

// Bits 16-47 of a signed 64-bit product.
int32_t MulShift16(int64_t a, int64_t b) {
  return static_cast<int32_t>((a * b) >> 16);
}

// Scales by 2^exponentDelta through the exponent field; zero stays zero.
float AddToExponent(float f, int exponentDelta) {
  uint32_t bits = FloatToBits(f);
  if ((bits & 0x7FFFFFFFu) == 0)
    return f;
  return BitsToFloat(bits + static_cast<uint32_t>(exponentDelta * (1 << 23)));
}

uint64_t Magnitude(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// The smallest even shift that brings every value of magnitude up to `bits`
// below 2^limitBits.
int NormalizingShift(uint64_t magnitudes, int limitBits) {
  int shift = 0;
  while ((magnitudes >> shift) >> limitBits)
    shift += 2;
  return shift;
}

// Arithmetic shift of a signed value.
int64_t ShiftRight(int64_t v, int shift) {
  return v >> shift;
}

// out = a x b, row by row so that out may be a; a and b give element `index` of
// their matrix as a float.
template <typename A, typename B>
void MultiplyMatrices4(float* out, A a, B b) {
  for (int i = 0; i < 4; ++i) {
    float row[4];
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int n = 0; n < 4; ++n)
        sum += a(MatrixIndex(i, n)) * b(MatrixIndex(n, j));
      row[j] = sum;
    }
    for (int j = 0; j < 4; ++j)
      out[MatrixIndex(i, j)] = row[j];
  }
}

}  // namespace

float FixedToFloat(int32_t value) {
  return static_cast<float>(value) * BitsToFloat(0x37800000u);
}

TransformRecord IdentityTransform(uint32_t type) {
  TransformRecord record = {};
  record.type = type;
  for (int i = 0; i < 4; ++i)
    record.values[MatrixIndex(i, i)] = FloatToBits(1.0f);
  record.valueFormat = kValueFormatFloat;
  return record;
}

float TaggedWord(uint32_t bits, uint32_t valueFormat) {
  return valueFormat == kValueFormatFloat ? BitsToFloat(bits)
                                          : FixedToFloat(static_cast<int32_t>(bits));
}

float TaggedValue(const TransformRecord& record, int index) {
  return TaggedWord(record.values[index], record.valueFormat);
}

int32_t SaturatingFloatToInt(float f) {
  if (f != f)
    return 0;
  if (f >= 2147483648.0f)
    return INT32_MAX;
  if (f < -2147483648.0f)
    return INT32_MIN;
  return static_cast<int32_t>(f);
}

void MultiplyMatrix4Float(float* out, const float* a, const float* b) {
  MultiplyMatrices4(
      out, [a](int index) { return a[index]; }, [b](int index) { return b[index]; });
}

void MultiplyTaggedMatrices4(float* out, TransformRecord a, TransformRecord b) {
  MultiplyMatrices4(
      out, [&a](int index) { return TaggedValue(a, index); },
      [&b](int index) { return TaggedValue(b, index); });
}

void MultiplyTaggedMatrixByFloat4(float* out, TransformRecord a, const float* b) {
  MultiplyMatrices4(
      out, [&a](int index) { return TaggedValue(a, index); }, [b](int index) { return b[index]; });
}

void ProjectToViewport(const float* p, const float* m, const int32_t* vp, float* out) {
  float clip[4];
  for (int r = 0; r < 4; ++r) {
    clip[r] = m[MatrixIndex(r, 0)] * p[0] + m[MatrixIndex(r, 1)] * p[1] +
              m[MatrixIndex(r, 2)] * p[2] + m[MatrixIndex(r, 3)];
  }
  float q = 1.0f / clip[3];
  out[0] = static_cast<float>((static_cast<double>(clip[0] * q) + 1.0) * vp[2] * 0.5 + vp[0]);
  out[1] = static_cast<float>((static_cast<double>(clip[1] * q) + 1.0) * vp[3] * 0.5 + vp[1]);
  out[2] = clip[2] * q;
}

int32_t FixedReciprocalSqrt(uint32_t x) {
  int n;
  if (x & 0xFFFF0000u) {
    if (x & 0xFF000000u)
      n = (x & 0xF0000000u) ? 28 : 24;
    else
      n = (x & 0xF00000u) ? 20 : 16;
  } else if (x & 0xFF00u) {
    n = (x & 0xF000u) ? 12 : 8;
  } else {
    n = (x & 0xF0u) ? 4 : 0;
  }
  int s = ((n + kFloorLog2[x >> n]) & 0xFE) - 4;
  if (s < 0)
    s = 0;
  int32_t y = static_cast<int32_t>(kRsqrtSeed[x >> s]) >> (s / 2);
  for (int step = 0; step < 2; ++step) {
    int32_t t = MulShift16(y, static_cast<int64_t>(x));
    int32_t u = MulShift16(t, y);
    y = MulShift16(static_cast<int64_t>(0x30000) - u, y) >> 1;
  }
  return y;
}

uint32_t ReciprocalSqrtSeed(int index) {
  return index >= 0 && index < 64 ? kRsqrtSeed[index] : 0;
}

void NormalizeVector3(float* v) {
  int32_t fixed[3];
  for (int i = 0; i < 3; ++i)
    fixed[i] = SaturatingFloatToInt(AddToExponent(v[i], 16));
  uint64_t sum = 0;
  for (int i = 0; i < 3; ++i)
    sum += static_cast<uint64_t>(static_cast<int64_t>(fixed[i]) * fixed[i]);
  int h = sum < (1ull << 31) ? 0 : (sum < (1ull << 47) ? 16 : 32);
  uint32_t r = static_cast<uint32_t>(FixedReciprocalSqrt(static_cast<uint32_t>(sum >> h)));
  if (h == 0)
    r <<= 8;
  else if (h == 32)
    r = static_cast<uint32_t>(static_cast<int32_t>(r) >> 8);
  for (int i = 0; i < 3; ++i) {
    int32_t scaled = MulShift16(fixed[i], static_cast<int32_t>(r));
    v[i] = AddToExponent(static_cast<float>(scaled), -16);
  }
}

bool InvertMatrix4Fixed(const int32_t* src, int32_t* dst) {
  // m[r][c]; the most negative value is nudged by one unit so that every
  // 2x2 minor fits in 64 bits.
  int64_t m[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      int32_t v = src[MatrixIndex(r, c)];
      m[r][c] = v == INT32_MIN ? -INT32_MAX : v;
    }

  // 2x2 minors of the upper rows (top) and lower rows (bottom) for every
  // column pair, scale 2^32, brought together into 30 bits.
  int64_t top[4][4] = {};
  int64_t bottom[4][4] = {};
  uint64_t magnitudes = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      top[i][j] = m[0][i] * m[1][j] - m[0][j] * m[1][i];
      bottom[i][j] = m[2][i] * m[3][j] - m[2][j] * m[3][i];
      magnitudes |= Magnitude(top[i][j]) | Magnitude(bottom[i][j]);
    }
  int minorShift = NormalizingShift(magnitudes, 30);
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      top[i][j] = ShiftRight(top[i][j], minorShift);
      bottom[i][j] = ShiftRight(bottom[i][j], minorShift);
    }

  // Cofactors by expansion of each 3x3 minor along its row that pairs with
  // the other half's 2x2 minors: sum of three entry x minor products.
  int64_t cofactor[4][4];
  magnitudes = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      int col[3];
      for (int k = 0, n = 0; k < 4; ++k)
        if (k != c)
          col[n++] = k;
      const int64_t(*minors)[4] = r < 2 ? bottom : top;
      int row = r == 0 ? 1 : r == 1 ? 0 : r == 2 ? 3 : 2;
      int64_t det3 = m[row][col[0]] * minors[col[1]][col[2]] -
                     m[row][col[1]] * minors[col[0]][col[2]] +
                     m[row][col[2]] * minors[col[0]][col[1]];
      // The expansion row sits at an even position of its 3x3 minor, so the
      // cofactor's sign is that of (r + c) alone.
      cofactor[r][c] = ((r + c) & 1) ? -det3 : det3;
      magnitudes |= Magnitude(cofactor[r][c]);
    }
  int cofactorShift = NormalizingShift(magnitudes, 29);
  int64_t det = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      cofactor[r][c] = ShiftRight(cofactor[r][c], cofactorShift);
  for (int c = 0; c < 4; ++c)
    det += m[0][c] * cofactor[0][c];

  if (det == 0) {
    for (int i = 0; i < 16; ++i)
      dst[i] = 0;
    return false;
  }
  // cofactor / det in 16.16 is cofactor x 2^32 / det whatever the shifts,
  // since the determinant carries one more entry's 2^16 than the cofactors.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      int64_t q = cofactor[r][c] * (int64_t(1) << 32) / det;
      if (q > INT32_MAX)
        q = INT32_MAX;
      if (q < -INT32_MAX)
        q = -INT32_MAX;
      dst[MatrixIndex(r, c)] = static_cast<int32_t>(q);
    }
  return true;
}

}  // namespace polydriver
