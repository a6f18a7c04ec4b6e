// The filter entry points: handles first, then their own argument conditions and the
// overlap of source and destination; a filter that runs writes the destination.
#include <limits.h>
#include <stdint.h>

#include <vector>

#include "vgfixture.h"

namespace egltest {
namespace {

// Gives each test two separate 4 x 4 images of one format, so that src_ and dst_ are a valid pair
// for any filter. A test then spoils one argument, or fills src_, filters and compares dst_.
class FilterApiTest : public VgEglTest {
 protected:
  void SetUp() override {
    VgEglTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(MakeCurrentOnPbuffer(4, 4));
    src_ = vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER);
    dst_ = vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER);
    ASSERT_NE(dst_, VG_INVALID_HANDLE);
  }
  void TearDown() override {
    vgDestroyImage(src_);
    vgDestroyImage(dst_);
    VgEglTest::TearDown();
  }
  // Fills the source with one sRGBA_8888 colour.
  void FillSource(uint32_t colour) {
    std::vector<uint32_t> pixels(16, colour);
    // The stride is in bytes: 4 pixels of 4 bytes make 16.
    vgImageSubData(src_, pixels.data(), 16, VG_sRGBA_8888, 0, 0, 4, 4);
  }
  // The destination's pixels, rows from the bottom.
  std::vector<uint32_t> ReadDestination() {
    // Pixel (x, y) is at index y * 4 + x. The zeros make a failed read show up, since the colours
    // the tests expect here have a nonzero alpha.
    std::vector<uint32_t> pixels(16, 0);
    vgGetImageSubData(dst_, pixels.data(), 16, VG_sRGBA_8888, 0, 0, 4, 4);
    return pixels;
  }
  VGImage src_ = VG_INVALID_HANDLE;
  VGImage dst_ = VG_INVALID_HANDLE;
};

// Runs every filter on (dst, src) with otherwise valid arguments.
void RunEveryFilter(VGImage dst, VGImage src, std::vector<VGErrorCode>* errors) {
  // The identity: four columns of four for the inputs r, g, b and a, then the four biases, left at
  // 0.
  static const VGfloat matrix[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The 3 x 3 kernel has its weight in the centre. The separable filter gets the same array twice
  // and reads the first three values of it as each of its kernels.
  static const VGshort kernel[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  static const VGubyte lut[256] = {};
  static const VGuint lut32[256] = {};
  // The error is read after each filter because vgGetError keeps the oldest one until it is read.
  // The index in errors thus names the filter, from 0 for vgColorMatrix to 5 for vgLookupSingle.
  // The caller must come with no error pending, or filter 0 gets the blame.
  vgColorMatrix(dst, src, matrix);
  errors->push_back(vgGetError());
  vgConvolve(dst, src, 3, 3, 0, 0, kernel, 1, 0, VG_TILE_PAD);
  errors->push_back(vgGetError());
  vgSeparableConvolve(dst, src, 3, 3, 0, 0, kernel, kernel, 1, 0, VG_TILE_PAD);
  errors->push_back(vgGetError());
  vgGaussianBlur(dst, src, 1, 1, VG_TILE_PAD);
  errors->push_back(vgGetError());
  vgLookup(dst, src, lut, lut, lut, lut, VG_FALSE, VG_FALSE);
  errors->push_back(vgGetError());
  vgLookupSingle(dst, src, lut32, VG_RED, VG_FALSE, VG_FALSE);
  errors->push_back(vgGetError());
}

// Puts each pair of images through all the filters and expects the same error from each of them,
// so the handle and overlap rules cannot differ between entry points.
TEST_F(FilterApiTest, HandlesThenOverlapDecideForEveryFilter) {
  // The parent is 8 wide: left covers columns 0 to 3, right 4 to 7 and middle 2 to 5. Left and
  // right share no pixel, while middle shares columns 4 and 5 with right.
  VGImage parent = vgCreateImage(VG_sRGBA_8888, 8, 4, VG_IMAGE_QUALITY_FASTER);
  VGImage left = vgChildImage(parent, 0, 0, 4, 4);
  VGImage right = vgChildImage(parent, 4, 0, 4, 4);
  VGImage middle = vgChildImage(parent, 2, 0, 4, 4);
  // Enough for the parent as well: without a valid parent there is no child.
  ASSERT_NE(middle, VG_INVALID_HANDLE);
  // The rows with + 1 depend on the sum not being a live handle. The disjoint children show that a
  // common parent alone is no overlap; shared pixels are what counts.
  struct Case {
    const char* name;
    VGImage dst, src;
    VGErrorCode error;
  } cases[] = {
      {"bad destination", dst_ + 1, src_, VG_BAD_HANDLE_ERROR},
      {"bad source", dst_, VG_INVALID_HANDLE, VG_BAD_HANDLE_ERROR},
      {"bad handle before overlap", src_, src_ + 1, VG_BAD_HANDLE_ERROR},
      {"same image", src_, src_, VG_ILLEGAL_ARGUMENT_ERROR},
      {"parent and child", parent, left, VG_ILLEGAL_ARGUMENT_ERROR},
      {"overlapping children", middle, right, VG_ILLEGAL_ARGUMENT_ERROR},
      {"disjoint children", right, left, VG_NO_ERROR},
      {"two images", dst_, src_, VG_NO_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VGErrorCode> errors;
    RunEveryFilter(c.dst, c.src, &errors);
    for (size_t i = 0; i < errors.size(); ++i)
      EXPECT_EQ(errors[i], c.error) << "filter " << i;
  }
  vgDestroyImage(left);
  vgDestroyImage(right);
  vgDestroyImage(middle);
  vgDestroyImage(parent);
}

// Spoils one argument at a time on a valid pair of images. The accepted rows sit beside the
// refused ones to show that the limits are not too strict.
TEST_F(FilterApiTest, ArgumentConditionsOfEachFilter) {
  // One float more than a matrix has, so that a read from the shifted pointer stays inside: 2 + 80
  // bytes of 84. lut32 has a spare entry for the same reason, 2 + 1024 bytes of 1028.
  const VGfloat matrix[21] = {};
  const VGshort kernel[4] = {};
  const VGubyte lut[256] = {};
  const VGuint lut32[257] = {};
  const char* bytes = reinterpret_cast<const char*>(matrix);
  vgColorMatrix(dst_, src_, nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgColorMatrix(dst_, src_, reinterpret_cast<const VGfloat*>(bytes + 2));
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);

  // One byte off, so not aligned for a VGshort. Used with 1 x 1, it would still stay inside the
  // array.
  const VGshort* oddKernel =
      reinterpret_cast<const VGshort*>(reinterpret_cast<const char*>(kernel) + 1);
  // The array kernel has 4 values, just enough for the 2 x 2 row. The 1 x 257 row therefore needs
  // the size to be refused before any weight is read.
  struct ConvolveCase {
    const VGshort* kernel;
    VGint width, height;
    VGTilingMode tiling;
    VGErrorCode error;
  } convolves[] = {
      {nullptr, 1, 1, VG_TILE_FILL, VG_ILLEGAL_ARGUMENT_ERROR},
      {oddKernel, 1, 1, VG_TILE_FILL, VG_ILLEGAL_ARGUMENT_ERROR},
      {kernel, 0, 1, VG_TILE_FILL, VG_ILLEGAL_ARGUMENT_ERROR},
      {kernel, 1, 257, VG_TILE_FILL, VG_ILLEGAL_ARGUMENT_ERROR},
      {kernel, 1, 1, static_cast<VGTilingMode>(0x1CFF), VG_ILLEGAL_ARGUMENT_ERROR},
      {kernel, 1, 1, static_cast<VGTilingMode>(0x1D04), VG_ILLEGAL_ARGUMENT_ERROR},
      {kernel, 2, 2, VG_TILE_REFLECT, VG_NO_ERROR},
  };
  for (const ConvolveCase& c : convolves) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " tiling " << c.tiling);
    vgConvolve(dst_, src_, c.width, c.height, 0, 0, c.kernel, 1, 0, c.tiling);
    EXPECT_EQ(vgGetError(), c.error);
    // The kernel under test goes in first as the horizontal and then as the vertical one, with a
    // valid array for the other, so that neither pointer is left unchecked.
    vgSeparableConvolve(dst_, src_, c.width, c.height, 0, 0, c.kernel, kernel, 1, 0, c.tiling);
    EXPECT_EQ(vgGetError(), c.error);
    vgSeparableConvolve(dst_, src_, c.width, c.height, 0, 0, kernel, c.kernel, 1, 0, c.tiling);
    EXPECT_EQ(vgGetError(), c.error);
  }

  // A deviation must be above 0 and at most 128, on each axis by itself: 128.5 fails beside a
  // valid 1, and 128 with 0.25 passes.
  struct BlurCase {
    VGfloat x, y;
    VGErrorCode error;
  } blurs[] = {{0, 1, VG_ILLEGAL_ARGUMENT_ERROR},
               {1, -1, VG_ILLEGAL_ARGUMENT_ERROR},
               {128.5f, 1, VG_ILLEGAL_ARGUMENT_ERROR},
               {1, 129, VG_ILLEGAL_ARGUMENT_ERROR},
               {128, 0.25f, VG_NO_ERROR}};
  for (const BlurCase& c : blurs) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    vgGaussianBlur(dst_, src_, c.x, c.y, VG_TILE_PAD);
    EXPECT_EQ(vgGetError(), c.error);
  }

  // One null table among the four is enough to refuse the call.
  vgLookup(dst_, src_, lut, lut, nullptr, lut, VG_FALSE, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgLookupSingle(dst_, src_, nullptr, VG_RED, VG_FALSE, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgLookupSingle(dst_, src_,
                 reinterpret_cast<const VGuint*>(reinterpret_cast<const char*>(lut32) + 2), VG_RED,
                 VG_FALSE, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  // A source with several channels needs exactly one channel bit, so two together are refused.
  vgLookupSingle(dst_, src_, lut32, static_cast<VGImageChannel>(VG_RED | VG_GREEN), VG_FALSE,
                 VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  // A luminance source has one channel: any channel value is taken.
  VGImage grey = vgCreateImage(VG_sL_8, 4, 4, VG_IMAGE_QUALITY_FASTER);
  // 3 also has two bits set, yet it passes here because the source format decides whether the
  // channel is looked at.
  vgLookupSingle(dst_, grey, lut32, static_cast<VGImageChannel>(3), VG_FALSE, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgDestroyImage(grey);
}

TEST_F(FilterApiTest, ColorMatrixWritesTheDestination) {
  // Swaps red and blue: out.r = in.b, out.b = in.r (columns are the inputs r, g, b, a).
  const VGfloat swap[20] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  // Red is the top byte of the word and alpha the lowest, so this is opaque red; swapped, it
  // becomes 0x0000FFFF, opaque blue.
  const uint32_t red = 0xFF0000FFu;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      vgImageSubData(src_, &red, 4, VG_sRGBA_8888, x, y, 1, 1);
  vgColorMatrix(dst_, src_, swap);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  uint32_t out = 0;
  vgGetImageSubData(dst_, &out, 4, VG_sRGBA_8888, 2, 3, 1, 1);
  EXPECT_EQ(out, 0x0000FFFFu);
  // The channel mask keeps the destination's other channels.
  vgSeti(VG_FILTER_CHANNEL_MASK, VG_RED | VG_ALPHA);
  // The destination is refilled so that kept channels can be told from written ones. Blue shows
  // the mask at work: the swap would give FF, but the destination's 00 stays.
  const uint32_t green = 0x00FF00FFu;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      vgImageSubData(dst_, &green, 4, VG_sRGBA_8888, x, y, 1, 1);
  vgColorMatrix(dst_, src_, swap);
  vgGetImageSubData(dst_, &out, 4, VG_sRGBA_8888, 0, 0, 1, 1);
  EXPECT_EQ(out, 0x00FF00FFu);  // red 0 from the swap, green kept, alpha 1
}

// Each output channel is summed wide and saturated: on white, 20000 r + 20000 g
// is far above 1 and gives full red, -30000 r - 30000 g far below 0 gives none.
TEST_F(FilterApiTest, ColorMatrixSumsSaturateInsteadOfWrapping) {
  // On white each input is 1, so the red sum is simply the two factors plus the bias.
  FillSource(0xFFFFFFFFu);
  // Here red is the expected top byte. A sum of 0.5 gives 0x80, as 0.5 * 255 = 127.5 rounds up to
  // 128; in the cancelling row it comes from -20000 + 20000 + 0.5.
  struct Case {
    VGfloat redFromRed, redFromGreen, redBias;
    uint32_t red;
  } cases[] = {
      {20000, 20000, 0, 0xFF},     {-30000, -30000, 0, 0x00}, {30000, 30000, 30000, 0xFF},
      {-20000, 20000, 0.5f, 0x80},  // the products cancel: nothing left the range
      {0.25f, 0.25f, 0, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.redFromRed << " r + " << c.redFromGreen << " g");
    // Green, blue and alpha pass through unchanged. Output red is the first entry of each column:
    // 0 for input red, 4 for input green and 16 for the bias.
    VGfloat matrix[20] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    matrix[0] = c.redFromRed;
    matrix[4] = c.redFromGreen;
    matrix[16] = c.redBias;
    vgColorMatrix(dst_, src_, matrix);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    for (uint32_t pixel : ReadDestination())
      EXPECT_EQ(pixel, (c.red << 24) | 0x00FFFFFFu);
  }
}

// Where a one-tap kernel reads from, worked out in 64 bits: a shift near the
// int range's ends moves the read by that much, then the tiling applies.
int64_t TiledIndex(int64_t position, int size, VGTilingMode mode) {
  // A reflected image repeats after a forward and a mirrored copy, so after 8 pixels for size 4.
  // VG_TILE_PAD does not repeat and is left to the caller.
  const int64_t period = mode == VG_TILE_REFLECT ? 2 * size : size;
  // C++ gives the remainder the sign of the position: -1 % 4 is -1, and adding the period makes it
  // 3.
  int64_t m = position % period;
  if (m < 0)
    m += period;
  // Reached with m >= size only when reflecting: for size 4, m = 4 gives 8 - 4 - 1 = 3, so the
  // edge pixel comes twice.
  return m >= size ? period - m - 1 : m;
}

// A single weight of 1 turns the convolution into a plain shifted copy, so each output pixel tells
// exactly which source pixel was read.
TEST_F(FilterApiTest, ShiftsAtTheIntRangeEndsTileLikeAnyOtherShift) {
  // All 16 values differ, even the last, whose product wraps around 32 bits, so a read from the
  // wrong place cannot go unnoticed.
  uint32_t pixels[16];
  for (int i = 0; i < 16; ++i)
    pixels[i] = 0x10203000u * static_cast<uint32_t>(i + 1) | 0xFF;
  vgImageSubData(src_, pixels, 16, VG_sRGBA_8888, 0, 0, 4, 4);
  const VGshort one = 1;
  struct Case {
    VGint shiftX, shiftY;
    VGTilingMode mode;
    bool separable;
  } cases[] = {
      {INT_MIN, INT_MAX, VG_TILE_REPEAT, false}, {INT_MAX, INT_MIN, VG_TILE_REFLECT, false},
      {INT_MIN, INT_MIN, VG_TILE_REFLECT, true}, {INT_MAX, INT_MAX, VG_TILE_REPEAT, true},
      {INT_MIN + 1, -7, VG_TILE_PAD, false},     {INT_MAX - 2, 5, VG_TILE_PAD, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shiftX << ", " << c.shiftY << " mode " << std::hex
                                    << c.mode << (c.separable ? " separable" : ""));
    if (c.separable)
      vgSeparableConvolve(dst_, src_, 1, 1, c.shiftX, c.shiftY, &one, &one, 1, 0, c.mode);
    else
      vgConvolve(dst_, src_, 1, 1, c.shiftX, c.shiftY, &one, 1, 0, c.mode);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    const std::vector<uint32_t> out = ReadDestination();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // Widened before subtracting, since 0 - INT_MIN does not fit an int. With shift INT_MIN
        // and repeat, x = 1 becomes 2147483649, which tiles to column 1.
        int64_t sx = static_cast<int64_t>(x) - c.shiftX;
        int64_t sy = static_cast<int64_t>(y) - c.shiftY;
        if (c.mode == VG_TILE_PAD) {
          // Padding clamps to the nearest edge: a shift of INT_MIN + 1 puts every x on column 3,
          // and INT_MAX - 2 puts every x on column 0.
          sx = sx < 0 ? 0 : (sx > 3 ? 3 : sx);
          sy = sy < 0 ? 0 : (sy > 3 ? 3 : sy);
        } else {
          sx = TiledIndex(sx, 4, c.mode);
          sy = TiledIndex(sy, 4, c.mode);
        }
        EXPECT_EQ(out[y * 4 + x], pixels[sy * 4 + sx]) << x << "," << y;
      }
  }
}

// The weights are normalised exactly, so a uniform image blurs to itself at
// every deviation, the largest included, in every channel.
TEST_F(FilterApiTest, GaussianBlurOfAUniformImageIsTheImage) {
  // 128 is the largest deviation accepted. The unequal pairs keep the two axes apart, and on a 4 x
  // 4 image the wide ones draw heavily on tiled pixels.
  const VGfloat deviations[][2] = {{1, 1}, {64, 64}, {128, 128}, {0.5f, 100}, {7.3f, 2.2f}};
  // VG_TILE_FILL is left out because it brings in the tile fill colour, and the surroundings would
  // no longer be uniform.
  const VGTilingMode modes[] = {VG_TILE_PAD, VG_TILE_REPEAT, VG_TILE_REFLECT};
  // The second colour has a different value in each channel and is not opaque, so mixed-up
  // channels or a lost alpha would show.
  for (uint32_t colour : {0xFFFFFFFFu, 0x336699CCu}) {
    FillSource(colour);
    for (const auto& d : deviations)
      for (VGTilingMode mode : modes) {
        SCOPED_TRACE(testing::Message() << std::hex << colour << std::dec << " deviation " << d[0]
                                        << " x " << d[1] << " mode " << mode);
        vgGaussianBlur(dst_, src_, d[0], d[1], mode);
        EXPECT_EQ(vgGetError(), VG_NO_ERROR);
        // Compared without tolerance: weights that summed to slightly less than 1 could already
        // darken a channel by one step.
        for (uint32_t pixel : ReadDestination())
          EXPECT_EQ(pixel, colour);
      }
  }
}

}  // namespace
}  // namespace egltest
