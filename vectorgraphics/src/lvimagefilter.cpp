// The bodies of the image filters: colour matrix, convolution, separable
// convolution, Gaussian blur and the two lookups.
//
// Every filter reads the source through ReadPixel, computes in lvColor 16.16
// arithmetic in the working colour space and writes each result through
// WriteFilterPixel, which clamps, converts and honours the channel mask. The
// processed area is the smaller of the two widths by the smaller of the two
// heights; destination pixels outside it stay as they were. The tiling filters
// first convert the whole source into a working array and tile against it. A
// filter whose working memory cannot be had returns false and writes nothing.
#include "lvimagefilter.h"

#include "lvdebug.h"
#include "lvimage.h"

namespace {

const int kTileFill = 0x1D00;
const int kTilePad = 0x1D01;
const int kTileRepeat = 0x1D02;
const int kTileReflect = 0x1D03;

// The tiling helpers take 64-bit positions: a kernel position shifted by a
// caller's shift near the int range's ends lies outside the int range.
int PositiveMod(int64_t v, int size) {
  const int64_t m = v % size;
  return static_cast<int>(m < 0 ? m + size : m);
}

int Mirror(int64_t v, int size) {
  const int64_t period = 2 * static_cast<int64_t>(size);
  int64_t m = v % period;
  if (m < 0)
    m += period;
  if (m >= size)
    m = period - m - 1;
  return static_cast<int>(m);
}

int Clamp(int64_t v, int size) {
  return v < 0 ? 0 : (v >= size ? size - 1 : static_cast<int>(v));
}

lvNumber SaturatedChannel(int64_t sum, lvNumber scale, lvNumber bias) {
  int64_t product;
  if (__builtin_mul_overflow(sum, scale.RawWide(), &product))
    return (sum < 0) != (scale.Raw() < 0) ? lvNumber::Min : lvNumber::Max;
  return lvSatFromWide((product >> 16) + bias.RawWide());
}

// Output channel k of the colour matrix: m[k] r + m[k + 4] g + m[k + 8] b +
// m[k + 12] a + m[k + 16], each product formed as the number product is and
// the sum kept wide, then saturated into the number range.
lvNumber MatrixRow(const lvNumber m[20], int k, const lvColor& c) {
  const lvNumber channels[4] = {c.r, c.g, c.b, c.a};
  int64_t sum = 0;
  for (int i = 0; i < 4; ++i)
    sum += (m[k + 4 * i].RawWide() * channels[i].RawWide()) >> 16;
  return lvSatFromWide(sum + m[k + 16].RawWide());
}

// The processed area and the common checks of every filter body.
bool ProcessedArea(const lvImage* dst, const lvImage* src, int& w, int& h) {
  DEBUGCHK(dst->HasStorage() && src->HasStorage());
  DEBUGCHK(dst->GetRefCount() >= 1 && src->GetRefCount() >= 1);
  w = lvMin(dst->GetWidth(), src->GetWidth());
  h = lvMin(dst->GetHeight(), src->GetHeight());
  DEBUGCHK(w >= 1 && h >= 1);
  return dst->HasStorage() && src->HasStorage() && w >= 1 && h >= 1;
}

// The whole source in the working colour space, in row order, and the fill
// colour clamped and converted alike.
bool MakeWorkingCopy(const lvImage* src, int working, const lvColor& fill, lvArray2<lvColor>& copy,
                     lvColor& workingFill) {
  const int sw = src->GetWidth();
  const int sh = src->GetHeight();
  if (!lvAllocateWorkingArray(copy, static_cast<int64_t>(sw) * sh))
    return false;
  lvColor* out = copy.Data();
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) {
      lvColor& c = out[static_cast<size_t>(y) * sw + x];
      src->ReadPixel(x, y, c);
      c.Convert(working);
    }
  }
  workingFill = fill;
  workingFill.Clamp();
  workingFill.Convert(working);
  return true;
}

}  // namespace

int lvFilterWorkingFlags(int /*sourceFlags*/, bool linear, bool premultiplied) {
  return (linear ? 0 : LV_COLOR_NONLINEAR) | (premultiplied ? LV_COLOR_PREMULTIPLIED : 0);
}

int lvLookupOutputFlags(bool outputLinear, bool outputPremultiplied) {
  return (outputLinear ? 0 : LV_COLOR_NONLINEAR) |
         (outputPremultiplied ? LV_COLOR_PREMULTIPLIED : 0);
}

void lvReadTiledColor(lvColor& out, int64_t x, int64_t y, int width, int height, int tilingMode,
                      const lvColor* array, const lvColor& fill) {
  int col = static_cast<int>(x);
  int row = static_cast<int>(y);
  if (x < 0 || x >= width || y < 0 || y >= height) {
    switch (tilingMode) {
      case kTileFill:
        out = fill;
        return;
      case kTilePad:
        col = Clamp(x, width);
        row = Clamp(y, height);
        break;
      case kTileRepeat:
        col = PositiveMod(x, width);
        row = PositiveMod(y, height);
        break;
      case kTileReflect:
        col = Mirror(x, width);
        row = Mirror(y, height);
        break;
      default:
        DEBUGCHK(false);
        col = Clamp(x, width);
        row = Clamp(y, height);
        break;
    }
  }
  out = array[static_cast<size_t>(row) * width + col];
}

lvColor lvWideColor::ScaleBias(lvNumber scale, lvNumber bias, int flags) const {
  return lvColor(SaturatedChannel(r, scale, bias), SaturatedChannel(g, scale, bias),
                 SaturatedChannel(b, scale, bias), SaturatedChannel(a, scale, bias), flags);
}

bool lvImage::ColorMatrix(lvImage* dst, const lvImage* src, const lvNumber m[20], bool linear,
                          bool premultiplied, int channelMask) {
  DEBUGCHK(m != NULL);
  int w, h;
  if (m == NULL || !ProcessedArea(dst, src, w, h))
    return false;
  const int working = lvFilterWorkingFlags(src->format.flags, linear, premultiplied);
  lvColor c;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      src->ReadPixel(x, y, c);
      c.Convert(working);
      const lvColor out(MatrixRow(m, 0, c), MatrixRow(m, 1, c), MatrixRow(m, 2, c),
                        MatrixRow(m, 3, c), working);
      dst->WriteFilterPixel(x, y, out, channelMask);
    }
  }
  dst->ReleaseTexture();
  return true;
}

bool lvImage::Convolve(lvImage* dst, const lvImage* src, int kw, int kh, int shiftX, int shiftY,
                       const int16_t* kernel, lvNumber scale, lvNumber bias, int tilingMode,
                       const lvColor& fill, bool linear, bool premultiplied, int channelMask) {
  DEBUGCHK(kernel != NULL && kw >= 1 && kh >= 1);
  int w, h;
  if (kernel == NULL || kw < 1 || kh < 1 || !ProcessedArea(dst, src, w, h))
    return false;
  const int working = lvFilterWorkingFlags(src->format.flags, linear, premultiplied);
  lvArray2<lvColor> copy;
  lvColor workingFill;
  if (!MakeWorkingCopy(src, working, fill, copy, workingFill))
    return false;

  const int sw = src->width;
  const int sh = src->height;
  lvColor c;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Wide sums: up to 65536 products of kernel values up to 32767.
      lvWideColor sum;
      for (int j = 0; j < kh; ++j) {
        for (int i = 0; i < kw; ++i) {
          lvReadTiledColor(c, static_cast<int64_t>(x) + i - shiftX,
                           static_cast<int64_t>(y) + j - shiftY, sw, sh, tilingMode, copy.Data(),
                           workingFill);
          // The kernel is applied flipped.
          const int16_t k = kernel[(kw - 1 - i) * kh + (kh - 1 - j)];
          sum.AddProduct(lvNumber::FromShort(k), c);
        }
      }
      dst->WriteFilterPixel(x, y, sum.ScaleBias(scale, bias, working), channelMask);
    }
  }
  dst->ReleaseTexture();
  return true;
}

bool lvImage::SeparableConvolve(lvImage* dst, const lvImage* src, int kw, int kh, int shiftX,
                                int shiftY, const int16_t* kernelX, const int16_t* kernelY,
                                lvNumber scale, lvNumber bias, int tilingMode, const lvColor& fill,
                                bool linear, bool premultiplied, int channelMask) {
  DEBUGCHK(kernelX != NULL && kernelY != NULL && kw >= 1 && kh >= 1);
  int w, h;
  if (kernelX == NULL || kernelY == NULL || kw < 1 || kh < 1 || !ProcessedArea(dst, src, w, h))
    return false;
  const int working = lvFilterWorkingFlags(src->format.flags, linear, premultiplied);
  lvArray2<lvColor> copy;
  lvColor workingFill;
  if (!MakeWorkingCopy(src, working, fill, copy, workingFill))
    return false;
  const int sw = src->width;
  const int sh = src->height;

  // Horizontal pass over every source row, kept wide: a row sum of 256
  // products leaves the number range before the vertical pass brings it back.
  lvArray2<lvWideColor> across;
  if (!lvAllocateWorkingArray(across, static_cast<int64_t>(w) * sh))
    return false;
  lvColor c;
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < w; ++x) {
      lvWideColor sum;
      for (int i = 0; i < kw; ++i) {
        lvReadTiledColor(c, static_cast<int64_t>(x) + i - shiftX, y, sw, sh, tilingMode,
                         copy.Data(), workingFill);
        sum.AddProduct(lvNumber::FromShort(kernelX[kw - 1 - i]), c);
      }
      across[y * w + x] = sum;
    }
  }
  // Outside the image the vertical pass sees the horizontally filtered fill.
  lvWideColor fillAcross;
  for (int i = 0; i < kw; ++i)
    fillAcross.AddProduct(lvNumber::FromShort(kernelX[i]), workingFill);

  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      lvWideColor sum;
      for (int j = 0; j < kh; ++j) {
        const int64_t yy = static_cast<int64_t>(y) + j - shiftY;
        const int64_t k = kernelY[kh - 1 - j];
        const lvWideColor* e;
        if (yy >= 0 && yy < sh) {
          e = &across[static_cast<int>(yy) * w + x];
        } else {
          switch (tilingMode) {
            case kTileFill:
              e = &fillAcross;
              break;
            case kTileRepeat:
              e = &across[PositiveMod(yy, sh) * w + x];
              break;
            case kTileReflect:
              e = &across[Mirror(yy, sh) * w + x];
              break;
            default:
              DEBUGCHK(tilingMode == kTilePad);
              e = &across[Clamp(yy, sh) * w + x];
              break;
          }
        }
        // Whole-number kernel values: the products are exact in 64 bits.
        sum.r += k * e->r;
        sum.g += k * e->g;
        sum.b += k * e->b;
        sum.a += k * e->a;
      }
      dst->WriteFilterPixel(x, y, sum.ScaleBias(scale, bias, working), channelMask);
    }
  }
  dst->ReleaseTexture();
  return true;
}

namespace {

// The 2r + 1 Gaussian weights of one axis and their raw sum.
bool GaussianWeights(lvNumber sigma, lvArray2<lvNumber>& weights, int& radius, int64_t& total) {
  radius = (sigma * lvNumber::Four + lvNumber::One).ToInt();
  if (!lvAllocateWorkingArray(weights, 2 * static_cast<int64_t>(radius) + 1))
    return false;
  // -1 / (2 sigma^2): the product (2 sigma) sigma is formed wide, since it
  // reaches 32768 at the largest deviation.
  const int64_t twoSigmaSquared = ((sigma * lvNumber::Two).RawWide() * sigma.RawWide()) >> 16;
  const lvNumber factor =
      lvSatFromWide(twoSigmaSquared == 0 ? INT32_MIN : -(int64_t{1} << 32) / twoSigmaSquared);
  const lvNumber minusTen = lvNumber::FromInt(-10);
  total = 0;
  for (int d = -radius; d <= radius; ++d) {
    const lvNumber nd = lvNumber::FromInt(d);
    // (d * factor) * d stays inside the number range for every d up to 513.
    const lvNumber e = (nd * factor) * nd;
    const lvNumber weight = e < minusTen ? lvNumber::Zero : lvExp(e);
    weights[d + radius] = weight;
    total += weight.RawWide();
  }
  return true;
}

// A weighted sum of colours with the products kept exact (32 fraction bits),
// divided by the weight total once at the end: normalising through a 16.16
// reciprocal of the total would darken a uniform image.
struct WeightedColorSum {
  int64_t r = 0, g = 0, b = 0, a = 0;

  void Add(lvNumber weight, const lvColor& c) {
    const int64_t w = weight.RawWide();
    r += w * c.r.RawWide();
    g += w * c.g.RawWide();
    b += w * c.b.RawWide();
    a += w * c.a.RawWide();
  }
  // The sum over the total, rounded to the nearest raw unit.
  lvColor Normalised(int64_t total, int flags) const {
    return lvColor(Quotient(r, total), Quotient(g, total), Quotient(b, total), Quotient(a, total),
                   flags);
  }

 private:
  static lvNumber Quotient(int64_t sum, int64_t total) {
    const int64_t half = total / 2;
    return lvSatFromWide(sum >= 0 ? (sum + half) / total : -((half - sum) / total));
  }
};

}  // namespace

bool lvImage::GaussianBlur(lvImage* dst, const lvImage* src, lvNumber sx, lvNumber sy,
                           int tilingMode, const lvColor& fill, bool linear, bool premultiplied,
                           int channelMask) {
  const lvNumber maxDeviation = lvNumber::OneTwentyEight;
  DEBUGCHK(sx > lvNumber::Zero && sx <= maxDeviation && sy > lvNumber::Zero && sy <= maxDeviation);
  int w, h;
  if (!(sx > lvNumber::Zero && sx <= maxDeviation && sy > lvNumber::Zero && sy <= maxDeviation) ||
      !ProcessedArea(dst, src, w, h))
    return false;
  const int working = lvFilterWorkingFlags(src->format.flags, linear, premultiplied);
  lvArray2<lvColor> copy;
  lvColor workingFill;
  lvArray2<lvNumber> weightsX, weightsY;
  int rx, ry;
  int64_t totalX, totalY;
  lvArray2<lvColor> across;
  if (!GaussianWeights(sx, weightsX, rx, totalX) || !GaussianWeights(sy, weightsY, ry, totalY) ||
      !MakeWorkingCopy(src, working, fill, copy, workingFill) ||
      !lvAllocateWorkingArray(across, static_cast<int64_t>(w) * src->height))
    return false;
  const int sw = src->width;
  const int sh = src->height;

  lvColor c;
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < w; ++x) {
      WeightedColorSum sum;
      for (int d = -rx; d <= rx; ++d) {
        lvReadTiledColor(c, x + d, y, sw, sh, tilingMode, copy.Data(), workingFill);
        sum.Add(weightsX[d + rx], c);
      }
      across[y * w + x] = sum.Normalised(totalX, working);
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      WeightedColorSum sum;
      for (int d = -ry; d <= ry; ++d) {
        lvReadTiledColor(c, x, y + d, w, sh, tilingMode, across.Data(), workingFill);
        sum.Add(weightsY[d + ry], c);
      }
      dst->WriteFilterPixel(x, y, sum.Normalised(totalY, working), channelMask);
    }
  }
  dst->ReleaseTexture();
  return true;
}

bool lvImage::Lookup(lvImage* dst, const lvImage* src, const uint8_t* red, const uint8_t* green,
                     const uint8_t* blue, const uint8_t* alpha, bool outputLinear,
                     bool outputPremultiplied, bool linear, bool premultiplied, int channelMask) {
  DEBUGCHK(red != NULL && green != NULL && blue != NULL && alpha != NULL);
  int w, h;
  if (red == NULL || green == NULL || blue == NULL || alpha == NULL ||
      !ProcessedArea(dst, src, w, h))
    return false;
  const int working = lvFilterWorkingFlags(src->format.flags, linear, premultiplied);
  const int output = lvLookupOutputFlags(outputLinear, outputPremultiplied);
  lvColor c;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      src->ReadPixel(x, y, c);
      c.Convert(working);
      const lvColor out(lvUnpackChannel(red[lvQuantizeChannel(c.r, 255)], 255),
                        lvUnpackChannel(green[lvQuantizeChannel(c.g, 255)], 255),
                        lvUnpackChannel(blue[lvQuantizeChannel(c.b, 255)], 255),
                        lvUnpackChannel(alpha[lvQuantizeChannel(c.a, 255)], 255), output);
      dst->WriteFilterPixel(x, y, out, channelMask);
    }
  }
  dst->ReleaseTexture();
  return true;
}

bool lvImage::LookupSingle(lvImage* dst, const lvImage* src, const uint32_t* table,
                           int sourceChannel, bool outputLinear, bool outputPremultiplied,
                           bool linear, bool premultiplied, int channelMask) {
  DEBUGCHK(table != NULL);
  int w, h;
  if (table == NULL || !ProcessedArea(dst, src, w, h))
    return false;
  const lvPixelFormat& sf = src->format;
  int channel = sourceChannel;
  if (sf.IsLuminance()) {
    channel = 8;
  } else if (sf.IsAlphaOnly()) {
    channel = 1;
  } else if (channel != 8 && channel != 4 && channel != 2 && channel != 1) {
    DEBUGCHK(false);
    channel = 1;
  }
  const int working = lvFilterWorkingFlags(sf.flags, linear, premultiplied);
  const int output = lvLookupOutputFlags(outputLinear, outputPremultiplied);
  lvColor c;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      src->ReadPixel(x, y, c);
      c.Convert(working);
      const lvNumber v = channel == 8 ? c.r : channel == 4 ? c.g : channel == 2 ? c.b : c.a;
      const uint32_t word = table[lvQuantizeChannel(v, 255)];
      const lvColor out(lvUnpackChannel(word >> 24, 255), lvUnpackChannel(word >> 16, 255),
                        lvUnpackChannel(word >> 8, 255), lvUnpackChannel(word, 255), output);
      dst->WriteFilterPixel(x, y, out, channelMask);
    }
  }
  dst->ReleaseTexture();
  return true;
}
