// The filter entry points: handles first, then their own argument conditions and the
// overlap of source and destination; a filter that runs writes the destination.
#include <vector>

#include "vgfixture.h"

namespace egltest {
namespace {

class FilterApiTest : public VgEglTest {
 protected:
  void SetUp() override {
    VgEglTest::SetUp();
    EGLSurface surface = MakePbuffer(4, 4);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    MakeCurrent(surface);
    src_ = vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER);
    dst_ = vgCreateImage(VG_sRGBA_8888, 4, 4, VG_IMAGE_QUALITY_FASTER);
    ASSERT_NE(dst_, VG_INVALID_HANDLE);
  }
  void TearDown() override {
    vgDestroyImage(src_);
    vgDestroyImage(dst_);
    VgEglTest::TearDown();
  }
  VGImage src_ = VG_INVALID_HANDLE;
  VGImage dst_ = VG_INVALID_HANDLE;
};

// Runs every filter on (dst, src) with otherwise valid arguments.
void RunEveryFilter(VGImage dst, VGImage src, std::vector<VGErrorCode>* errors) {
  static const VGfloat matrix[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static const VGshort kernel[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  static const VGubyte lut[256] = {};
  static const VGuint lut32[256] = {};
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

TEST_F(FilterApiTest, HandlesThenOverlapDecideForEveryFilter) {
  VGImage parent = vgCreateImage(VG_sRGBA_8888, 8, 4, VG_IMAGE_QUALITY_FASTER);
  VGImage left = vgChildImage(parent, 0, 0, 4, 4);
  VGImage right = vgChildImage(parent, 4, 0, 4, 4);
  VGImage middle = vgChildImage(parent, 2, 0, 4, 4);
  ASSERT_NE(middle, VG_INVALID_HANDLE);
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

TEST_F(FilterApiTest, ArgumentConditionsOfEachFilter) {
  const VGfloat matrix[21] = {};
  const VGshort kernel[4] = {};
  const VGubyte lut[256] = {};
  const VGuint lut32[257] = {};
  const char* bytes = reinterpret_cast<const char*>(matrix);
  vgColorMatrix(dst_, src_, nullptr);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgColorMatrix(dst_, src_, reinterpret_cast<const VGfloat*>(bytes + 2));
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);

  const VGshort* oddKernel =
      reinterpret_cast<const VGshort*>(reinterpret_cast<const char*>(kernel) + 1);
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
    vgSeparableConvolve(dst_, src_, c.width, c.height, 0, 0, c.kernel, kernel, 1, 0, c.tiling);
    EXPECT_EQ(vgGetError(), c.error);
    vgSeparableConvolve(dst_, src_, c.width, c.height, 0, 0, kernel, c.kernel, 1, 0, c.tiling);
    EXPECT_EQ(vgGetError(), c.error);
  }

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

  vgLookup(dst_, src_, lut, lut, nullptr, lut, VG_FALSE, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgLookupSingle(dst_, src_, nullptr, VG_RED, VG_FALSE, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgLookupSingle(dst_, src_,
                 reinterpret_cast<const VGuint*>(reinterpret_cast<const char*>(lut32) + 2), VG_RED,
                 VG_FALSE, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  vgLookupSingle(dst_, src_, lut32, static_cast<VGImageChannel>(VG_RED | VG_GREEN), VG_FALSE,
                 VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_ILLEGAL_ARGUMENT_ERROR);
  // A luminance source has one channel: any channel value is taken.
  VGImage grey = vgCreateImage(VG_sL_8, 4, 4, VG_IMAGE_QUALITY_FASTER);
  vgLookupSingle(dst_, grey, lut32, static_cast<VGImageChannel>(3), VG_FALSE, VG_FALSE);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
  vgDestroyImage(grey);
}

TEST_F(FilterApiTest, ColorMatrixWritesTheDestination) {
  // Swaps red and blue: out.r = in.b, out.b = in.r (columns are the inputs r, g, b, a).
  const VGfloat swap[20] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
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
  const uint32_t green = 0x00FF00FFu;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      vgImageSubData(dst_, &green, 4, VG_sRGBA_8888, x, y, 1, 1);
  vgColorMatrix(dst_, src_, swap);
  vgGetImageSubData(dst_, &out, 4, VG_sRGBA_8888, 0, 0, 1, 1);
  EXPECT_EQ(out, 0x00FF00FFu);  // red 0 from the swap, green kept, alpha 1
}

}  // namespace
}  // namespace egltest
