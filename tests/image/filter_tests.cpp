// Image filters against independent double-precision references.
#include <math.h>

#include <vector>

#include "imagetestutil.h"

using namespace imagetest;

namespace {

// Tiling modes for samples that fall outside the source. The tests model them as follows: kFill
// takes the fill colour, kPad repeats the nearest edge pixel as Clamp does, and kReflect mirrors
// with the edge pixel doubled as Mirror does.
const int kFill = 0x1D00, kPad = 0x1D01, kReflect = 0x1D03;

// Rounds a channel to an 8-bit level, so a tolerance of 1 in the tests below means one level out
// of 255.
int L(lvNumber v) {
  return lvQuantizeChannel(v, 255);
}

// An sRGBA_8888 image with a deterministic pattern, one reference held.
lvImage* Pattern(int w, int h, int format = 1) {
  lvImage* img = MakeImage(format, w, h);
  img->AddRef();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img->WritePixel(x, y,
                      Levels8((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256,
                              (x * x + 3 * y) % 256, 255, img->GetFormat().flags));
  return img;
}

// Counterpart of Pattern: gives back the reference taken there and deletes the image once none is
// left, so it has to follow the last read of the image.
void Drop(lvImage* img) {
  if (img->Release() == 0)
    delete img;
}

// The channel index must be 0 to 3, for red, green, blue and alpha in that order.
int Channel(const lvImage* img, int x, int y, int channel) {
  lvColor c;
  img->ReadPixel(x, y, c);
  const lvNumber v[4] = {c.r, c.g, c.b, c.a};
  return L(v[channel]);
}

// Nearest valid index in 0 to n - 1: with n = 6, -1 gives 0 and 6 gives 5.
int Clamp(int v, int n) {
  return v < 0 ? 0 : (v >= n ? n - 1 : v);
}
int Mirror(int v, int n) {
  // Wraps v into one period of 2n, adding 2n because % keeps the sign of a negative value, then
  // folds the upper half back. With n = 9, -1 becomes 17 and then 0, and 9 becomes 8, so the edge
  // sample is used twice.
  int m = ((v % (2 * n)) + 2 * n) % (2 * n);
  return m >= n ? 2 * n - m - 1 : m;
}

// Passed along with kPad and kReflect, whose outside samples come from the image itself.
const lvColor kNoFill = lvColor();

}  // namespace

TEST(ImageFilter, IdentityColorMatrixCopiesByteForByte) {
  CheckWatcher watch;
  lvImage* src = Pattern(7, 5);
  std::vector<uint8_t> mem(7 * 5 * 4, 0);
  // The stride of 28 is exactly 7 pixels of 4 bytes, so rows have no padding and the two vectors
  // can be compared whole.
  Held dst(lvImage::WrapMemory(src->GetFormat(), 7, 5, 28, mem.data()));
  lvNumber m[20];
  // Entries 0 to 15 are the 4 by 4 matrix, with its diagonal at 0, 5, 10 and 15; entries 16 to 19
  // are the offsets added to the channels.
  for (int i = 0; i < 20; ++i)
    m[i] = (i == 0 || i == 5 || i == 10 || i == 15) ? lvNumber::One : lvNumber::Zero;
  // The last argument is the channel mask: 8 is red, 4 green, 2 blue and 1 alpha, so 15 writes all
  // four.
  ASSERT_TRUE(lvImage::ColorMatrix(dst.get(), src, m, false, false, 15));
  std::vector<uint8_t> expected(7 * 5 * 4, 0);
  Held copy(lvImage::WrapMemory(src->GetFormat(), 7, 5, 28, expected.data()));
  // A plain copy supplies the expected bytes, which makes this a check of the stored bits and not
  // of rounded levels.
  lvImage::CopyRegion(copy.get(), src, 0, 0, 0, 0, 7, 5, false);
  EXPECT_EQ(mem, expected);
  Drop(src);
}

TEST(ImageFilter, OneTapKernelWithShiftMovesTheImage) {
  CheckWatcher watch;
  lvImage* src = Pattern(6, 5);
  Held dst(MakeImage(1, 6, 5));
  int16_t kernel[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};  // element (0, 0)
  // With a shift of (1, 1), element (0, 0) takes its sample from (x + 1, y + 1). The last column
  // and row therefore read past the source and get the edge pixel again, which Clamp reproduces
  // below.
  ASSERT_TRUE(lvImage::Convolve(dst.get(), src, 3, 3, 1, 1, kernel, lvNumber::One, lvNumber::Zero,
                                kPad, kNoFill, false, false, 15));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(Channel(dst.get(), x, y, ch), Channel(src, Clamp(x + 1, 6), Clamp(y + 1, 5), ch))
            << x << "," << y;
  Drop(src);
}

TEST(ImageFilter, BoxBlurAgreesWithAReference) {
  CheckWatcher watch;
  lvImage* src = Pattern(9, 7);
  Held dst(MakeImage(1, 9, 7));
  int16_t ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(lvImage::Convolve(dst.get(), src, 3, 3, 1, 1, ones, lvNumber::One / lvNumber::Nine,
                                lvNumber::Zero, kReflect, kNoFill, false, false, 15));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        double sum = 0;
        // All nine weights are equal, so the direction in which the kernel is laid over the source
        // does not matter here.
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i)
            sum += Channel(src, Mirror(x + i, 9), Mirror(y + j, 7), ch);
        // A ninth is not exact in 16.16 (65536 / 9 is about 7281.8), hence the tolerance of one
        // level against the double-precision mean.
        EXPECT_NEAR(Channel(dst.get(), x, y, ch), sum / 9.0, 1.0) << x << "," << y << " " << ch;
      }
  Drop(src);
}

TEST(ImageFilter, SeparableConvolutionMatchesTheFullKernel) {
  CheckWatcher watch;
  lvImage* src = Pattern(8, 6);
  Held full(MakeImage(1, 8, 6));
  Held separable(MakeImage(1, 8, 6));
  const int16_t kx[3] = {1, 2, 1}, ky[2] = {3, -1};
  int16_t kernel[6];  // column by column: element (i, j) at i * kh + j
  // The full kernel is the outer product of kx and ky: element (1, 0), at index 2, is 2 * 3 = 6,
  // and element (1, 1), at index 3, is 2 * -1 = -2.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      kernel[i * 2 + j] = static_cast<int16_t>(kx[i] * ky[j]);
  // The weights sum to (1 + 2 + 1) * (3 - 1) = 8, so an eighth keeps a flat area at its own level.
  const lvNumber scale = lvNumber::One / lvNumber::Eight;
  const lvColor fill = Levels8(255, 0, 0, 255, 1);
  ASSERT_TRUE(lvImage::Convolve(full.get(), src, 3, 2, 1, 0, kernel, scale, lvNumber::Zero, kFill,
                                fill, false, false, 15));
  ASSERT_TRUE(lvImage::SeparableConvolve(separable.get(), src, 3, 2, 1, 0, kx, ky, scale,
                                         lvNumber::Zero, kFill, fill, false, false, 15));
  // Two passes may round differently from one, so the results may differ by a level. Alpha is
  // compared as well.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      for (int ch = 0; ch < 4; ++ch)
        EXPECT_NEAR(Channel(separable.get(), x, y, ch), Channel(full.get(), x, y, ch), 1)
            << x << "," << y;
  Drop(src);
}

TEST(ImageFilter, FillTilingFeedsTheFillColour) {
  CheckWatcher watch;
  Held src(MakeImage(8, 1, 1));  // lRGBA_8888
  src->WritePixel(0, 0, Levels8(0, 0, 90, 255, 0));
  Held dst(MakeImage(8, 1, 1));
  int16_t ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  const lvColor red = Rgba(1, 0, 0, 1, 0);
  ASSERT_TRUE(lvImage::Convolve(dst.get(), src.get(), 3, 3, 1, 1, ones,
                                lvNumber::One / lvNumber::Nine, lvNumber::Zero, kFill, red, true,
                                false, 15));
  // Of the nine taps one lands on the single source pixel and eight on the red fill: red is 255 *
  // 8 / 9, about 226.7, and blue is 90 / 9 = 10.
  EXPECT_NEAR(Channel(dst.get(), 0, 0, 0), 255 * 8 / 9.0, 1);
  EXPECT_NEAR(Channel(dst.get(), 0, 0, 2), 90 / 9.0, 1);
}

TEST(ImageFilter, GaussianBlurAgreesWithAReference) {
  CheckWatcher watch;
  lvImage* src = Pattern(24, 9);
  Held dst(MakeImage(1, 20, 9));  // smaller: the extra source columns still feed it
  // Different deviations per axis make a mix-up of x and y visible.
  const double sx = 1.5, sy = 0.75;
  ASSERT_TRUE(
      lvImage::GaussianBlur(dst.get(), src, N(sx), N(sy), kReflect, kNoFill, false, false, 15));
  // Reference: the radius trunc(4 sigma + 1), weights exp(-d^2 / (2 sigma^2)), normalised.
  auto weights = [](double s) {
    // The cast truncates: 1.5 gives radius 7 and 15 weights, 0.75 gives radius 4 and 9 weights.
    const int r = static_cast<int>(4 * s + 1);
    std::vector<double> w;
    double sum = 0;
    for (int d = -r; d <= r; ++d) {
      // Unary minus binds first, so -d * d is the negative square the exponent needs.
      w.push_back(exp(-d * d / (2 * s * s)));
      sum += w.back();
    }
    for (double& v : w)
      v /= sum;
    return w;
  };
  const std::vector<double> wx = weights(sx), wy = weights(sy);
  const int rx = static_cast<int>(wx.size() / 2), ry = static_cast<int>(wy.size() / 2);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 20; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        double v = 0;
        // Mirrors at the source width of 24, not at the destination's 20. At x = 19, i = 4 still
        // reads the real column 23, while i = 7 asks for 26 and gets 21.
        for (int j = -ry; j <= ry; ++j)
          for (int i = -rx; i <= rx; ++i)
            v += wx[i + rx] * wy[j + ry] * Channel(src, Mirror(x + i, 24), Mirror(y + j, 9), ch);
        EXPECT_NEAR(Channel(dst.get(), x, y, ch), v, 1.0) << x << "," << y << " " << ch;
      }
  Drop(src);
}

TEST(ImageFilter, GaussianDeviationLimits) {
  lvImage* src = Pattern(4, 4);
  Held dst(MakeImage(1, 4, 4));
  // The largest accepted deviation, 128, gives radius 4 * 128 + 1 = 513 and thus 1027 weights per
  // axis. On a source 4 pixels wide nearly all of those samples are padding.
  EXPECT_TRUE(lvImage::GaussianBlur(dst.get(), src, lvNumber::OneTwentyEight,
                                    lvNumber::OneTwentyEight, kPad, kNoFill, false, false, 15));
  // Opaque stays opaque: the 1027 weights are normalised exactly.
  EXPECT_EQ(Channel(dst.get(), 0, 0, 3), 255);
  // Just above the limit, or zero: refused, destination untouched.
  Held untouched(MakeImage(1, 4, 4));
  // One raw unit, 1/65536, is the smallest possible step above the limit.
  const lvNumber over = lvNumber::FromRaw(lvNumber::OneTwentyEight.Raw() + 1);
  wcDebugCapture(TRUE);
  EXPECT_FALSE(lvImage::GaussianBlur(untouched.get(), src, over, lvNumber::One, kPad, kNoFill,
                                     false, false, 15));
  EXPECT_FALSE(lvImage::GaussianBlur(untouched.get(), src, lvNumber::One, lvNumber::Zero, kPad,
                                     kNoFill, false, false, 15));
  wcDebugClear();
  // The source is opaque, so a write by either refused call would turn this alpha of 0 into 255.
  EXPECT_EQ(Channel(untouched.get(), 1, 1, 3), 0);
  Drop(src);
}

TEST(ImageFilter, ChannelMaskChangesOnlyTheSelectedChannels) {
  CheckWatcher watch;
  lvImage* src = Pattern(3, 3);
  lvNumber invert[20] = {};
  // Computes 1 - v for each channel: a factor of -1 on the diagonal plus an offset of 1, so level
  // 40 becomes 215.
  for (int i : {0, 5, 10, 15})
    invert[i] = lvNumber::MinusOne;
  for (int i : {16, 17, 18, 19})
    invert[i] = lvNumber::One;
  Held rgb(MakeImage(1, 3, 3));
  // Distinct known levels in the destination let the channels left out of the mask be recognised
  // afterwards.
  rgb->ClearSoftware(Levels8(1, 2, 3, 255, 1), 0, 0, 3, 3);
  ASSERT_TRUE(lvImage::ColorMatrix(rgb.get(), src, invert, false, false, 8));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(Channel(rgb.get(), x, y, 0), 255 - Channel(src, x, y, 0));
      EXPECT_EQ(Channel(rgb.get(), x, y, 1), 2);
      EXPECT_EQ(Channel(rgb.get(), x, y, 2), 3);
      EXPECT_EQ(Channel(rgb.get(), x, y, 3), 255);
    }
  // A luminance destination takes the whole result whatever the mask.
  Held grey(MakeImage(6, 3, 3));
  // The mask names alpha alone. Pattern's pixel (2, 2) is (96, 116, 10), whose inverse (159, 139,
  // 245) has a luminance well above 0.
  ASSERT_TRUE(lvImage::ColorMatrix(grey.get(), src, invert, false, false, 1));
  EXPECT_GT(Channel(grey.get(), 2, 2, 0), 0);
  rgb.Reset();
  Drop(src);
}

TEST(ImageFilter, LookupsIndexTheirTables) {
  CheckWatcher watch;
  lvImage* src = Pattern(4, 2);
  uint8_t r[256], g[256], b[256], a[256];
  uint32_t single[256];
  for (int i = 0; i < 256; ++i) {
    r[i] = static_cast<uint8_t>(255 - i);
    // Integer division drops the half, as the expected value for green does below.
    g[i] = static_cast<uint8_t>(i / 2);
    b[i] = 7;
    a[i] = 255;
    // Entries hold red in the top byte, then green, blue and alpha: entry 10 is 0x0AFF00FF.
    single[i] = static_cast<uint32_t>(i) << 24 | 0x00FF00FFu;
  }
  Held dst(MakeImage(1, 4, 2));
  ASSERT_TRUE(lvImage::Lookup(dst.get(), src, r, g, b, a, false, false, false, false, 15));
  // Source and destination share a format and the tables work on whole levels, so the results are
  // compared exactly.
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(Channel(dst.get(), x, 1, 0), 255 - Channel(src, x, 1, 0));
    EXPECT_EQ(Channel(dst.get(), x, 1, 1), Channel(src, x, 1, 1) / 2);
    EXPECT_EQ(Channel(dst.get(), x, 1, 2), 7);
  }
  // Green as the index: red takes the green level; green 255; blue 0.
  ASSERT_TRUE(lvImage::LookupSingle(dst.get(), src, single, 4, false, false, false, false, 15));
  EXPECT_EQ(Channel(dst.get(), 2, 1, 0), Channel(src, 2, 1, 1));
  EXPECT_EQ(Channel(dst.get(), 2, 1, 1), 255);
  EXPECT_EQ(Channel(dst.get(), 2, 1, 2), 0);
  // A luminance source ignores the requested channel.
  Held lum(MakeImage(6, 1, 1));
  // Level 77 selects entry 0x4DFF00FF, whose red byte is 77 again.
  lum->WritePixel(0, 0, Levels8(77, 77, 77, 255, 5));
  ASSERT_TRUE(
      lvImage::LookupSingle(dst.get(), lum.get(), single, 2, false, false, false, false, 15));
  EXPECT_EQ(Channel(dst.get(), 0, 0, 0), 77);
  Drop(src);
}

TEST(ImageFilter, ConvolutionSumsDoNotWrap) {
  CheckWatcher watch;
  // 256 taps of 256 on white sum to 65536, outside 16.16; scale 1/65536 brings it to 1.
  Held src(MakeImage(8, 4, 4));
  src->ClearSoftware(Rgba(1, 1, 1, 1, 0), 0, 0, 4, 4);
  // The kernel is far wider than the 4-pixel source, so the sum relies on kPad repeating white for
  // most taps.
  std::vector<int16_t> kernel(256, 256);
  Held dst(MakeImage(8, 4, 4));
  ASSERT_TRUE(lvImage::Convolve(dst.get(), src.get(), 256, 1, 0, 0, kernel.data(),
                                lvNumber::FromRaw(1), lvNumber::Zero, kPad, kNoFill, true, false,
                                15));
  // In 16.16 the unscaled sum is 2^32, which 32 bits would wrap to 0, giving level 0 here instead
  // of 255.
  EXPECT_EQ(Channel(dst.get(), 1, 1, 0), 255);
  Held sep(MakeImage(8, 4, 4));
  // A vertical kernel of a single 1 leaves the horizontal sum as it is.
  const int16_t one = 1;
  ASSERT_TRUE(lvImage::SeparableConvolve(sep.get(), src.get(), 256, 1, 0, 0, kernel.data(), &one,
                                         lvNumber::FromRaw(1), lvNumber::Zero, kPad, kNoFill, true,
                                         false, 15));
  EXPECT_EQ(Channel(sep.get(), 2, 3, 1), 255);
}

TEST(ImageFilter, OversizedWorkingArraysAreRefused) {
  // A legal 16384 x 16384 one-bit source needs 2^28 working colours.
  Held big(MakeImage(13, 16384, 16384));
  // At one bit per pixel the source takes just 32 MiB. It has to exist, or the refusals below
  // would say nothing about the working arrays.
  ASSERT_NE(big.get(), nullptr);
  Held dst(MakeImage(1, 2, 2));
  dst->ClearSoftware(Levels8(9, 9, 9, 9, 1), 0, 0, 2, 2);
  int16_t one = 1;
  CheckWatcher watch;
  EXPECT_FALSE(lvImage::GaussianBlur(dst.get(), big.get(), lvNumber::One, lvNumber::One, kPad,
                                     kNoFill, false, false, 15));
  // Even a 1 by 1 kernel is refused, so the cause is the size of the source and not that of the
  // kernel.
  EXPECT_FALSE(lvImage::Convolve(dst.get(), big.get(), 1, 1, 0, 0, &one, lvNumber::One,
                                 lvNumber::Zero, kPad, kNoFill, false, false, 15));
  EXPECT_FALSE(lvImage::SeparableConvolve(dst.get(), big.get(), 1, 1, 0, 0, &one, &one,
                                          lvNumber::One, lvNumber::Zero, kPad, kNoFill, false,
                                          false, 15));
  EXPECT_EQ(Channel(dst.get(), 1, 1, 0), 9);
}

TEST(ImageFilter, FailedAllocationLeavesTheDestinationUnchanged) {
  lvImage* src = Pattern(5, 5);
  Held dst(MakeImage(1, 5, 5));
  int16_t one = 1;
  wcDebugCapture(TRUE);
  // Fail the first, second, ... allocation of each filter: a refused filter
  // reports false and has written nothing; the first always fails.
  for (int filter = 0; filter < 2; ++filter) {
    for (long successes = 0; successes < 5; ++successes) {
      // Refilled on each round, because an earlier round that succeeded has overwritten the marker
      // level 9.
      dst->ClearSoftware(Levels8(9, 9, 9, 9, 1), 0, 0, 5, 5);
      // Lets this many allocations succeed before the next one fails; -1 below ends the failures
      // before the results are checked.
      wcFailAllocationsAfter(successes);
      const bool done =
          filter == 0
              ? lvImage::GaussianBlur(dst.get(), src, lvNumber::One, lvNumber::One, kPad, kNoFill,
                                      false, false, 15)
              : lvImage::SeparableConvolve(dst.get(), src, 1, 1, 0, 0, &one, &one, lvNumber::One,
                                           lvNumber::Zero, kPad, kNoFill, false, false, 15);
      wcFailAllocationsAfter(-1);
      // Later rounds may succeed or fail, depending on how many allocations the filter makes, so a
      // result is demanded just for the first.
      if (successes == 0) {
        EXPECT_FALSE(done) << filter;
      }
      if (!done) {
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 5; ++x)
            ASSERT_EQ(Channel(dst.get(), x, y, 0), 9) << filter << " " << successes;
      }
    }
  }
  wcDebugClear();
  Drop(src);
}
