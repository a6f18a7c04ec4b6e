// vgDrawImage as applications call it: a context made through EGL, a
// configuration-4 pbuffer (the GL route), images filled through
// vgImageSubData, and the surface read back with vgReadPixels and compared
// with the independent model that the software route's tests use too.
#include <VG/openvg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "../egl/vgfixture.h"
#include "drawimage_reference.h"

namespace drawimagetest {
namespace {

const int kWidth = 16;
const int kHeight = 12;
const Rgba kBackground = {0, 0, 0, 255};
const Rgba kPaint = {255, 0, 255, 255};

uint16_t To565(const Rgba& c) {
  return egltest::Rgb565((c.r * 31 + 127) / 255, (c.g * 63 + 127) / 255, (c.b * 31 + 127) / 255);
}

class DrawImageApiTest : public egltest::VgEglTest {
 protected:
  void SetUp() override {
    egltest::VgEglTest::SetUp();
    surface_ = MakePbuffer(kWidth, kHeight);
    ASSERT_NE(surface_, EGL_NO_SURFACE);
    MakeCurrent(surface_);
    vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_NONANTIALIASED);
    vgSeti(VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_NONANTIALIASED);
    ClearSurface();
    MakeImage(TestImage());
    paint_ = vgCreatePaint();
    vgSetColor(paint_, 0xFF00FFFF);
    vgSetPaint(paint_, VG_FILL_PATH);
    ASSERT_EQ(vgGetError(), VG_NO_ERROR);
  }
  void TearDown() override {
    vgDestroyImage(image_);
    vgDestroyPaint(paint_);
    egltest::VgEglTest::TearDown();
  }

  // Replaces the drawn image by one with the model's texels.
  void MakeImage(const Image& model) {
    if (image_ != VG_INVALID_HANDLE)
      vgDestroyImage(image_);
    reference_ = model;
    image_ =
        vgCreateImage(VG_sRGBA_8888, model.width, model.height, VG_IMAGE_QUALITY_NONANTIALIASED);
    ASSERT_NE(image_, VG_INVALID_HANDLE);
    std::vector<VGuint> words;
    for (const Rgba& t : model.texels)
      words.push_back(static_cast<VGuint>(t.r) << 24 | static_cast<VGuint>(t.g) << 16 |
                      static_cast<VGuint>(t.b) << 8 | static_cast<VGuint>(t.a));
    vgImageSubData(image_, words.data(), model.width * 4, VG_sRGBA_8888, 0, 0, model.width,
                   model.height);
  }

  void ClearSurface() {
    const VGfloat black[] = {0, 0, 0, 1};
    vgSetfv(VG_CLEAR_COLOR, 4, black);
    vgClear(0, 0, kWidth, kHeight);
  }

  // Loads the image matrix (row-major m) and draws the image.
  void Draw(const Mat& m) {
    vgSeti(VG_MATRIX_MODE, VG_MATRIX_IMAGE_USER_TO_SURFACE);
    const VGfloat columns[9] = {
        static_cast<VGfloat>(m.m[0]), static_cast<VGfloat>(m.m[3]), static_cast<VGfloat>(m.m[6]),
        static_cast<VGfloat>(m.m[1]), static_cast<VGfloat>(m.m[4]), static_cast<VGfloat>(m.m[7]),
        static_cast<VGfloat>(m.m[2]), static_cast<VGfloat>(m.m[5]), static_cast<VGfloat>(m.m[8])};
    vgLoadMatrix(columns);
    vgDrawImage(image_);
  }

  std::vector<uint16_t> ReadSurface() {
    std::vector<uint16_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    vgReadPixels(pixels.data(), kWidth * 2, VG_sRGB_565, 0, 0, kWidth, kHeight);
    return pixels;
  }

  int CountChanged() {
    int changed = 0;
    for (uint16_t p : ReadSurface())
      changed += p != To565(kBackground);
    return changed;
  }

  // Channels of 5-6-5 pixels within one step of each other.
  static bool Near565(uint16_t a, uint16_t b) {
    return std::abs((a >> 11) - (b >> 11)) <= 1 &&
           std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) <= 1 && std::abs((a & 31) - (b & 31)) <= 1;
  }

  void ExpectSurface(const std::vector<Rgba>& expected, const std::vector<bool>& unsure) {
    const std::vector<uint16_t> got = ReadSurface();
    int mismatches = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      if (!unsure.empty() && unsure[i])
        continue;
      if (!Near565(got[i], To565(expected[i])) && ++mismatches <= 5)
        ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") is 0x" << std::hex
                      << got[i] << ", expected 0x" << To565(expected[i]);
    }
    EXPECT_EQ(mismatches, 0);
  }

  EGLSurface surface_ = EGL_NO_SURFACE;
  Image reference_;
  VGImage image_ = VG_INVALID_HANDLE;
  VGPaint paint_ = VG_INVALID_HANDLE;
};

struct MatrixCase {
  const char* name;
  Mat m;
};

const MatrixCase kMatrices[] = {
    {"translate", Affine(1, 0, 2.25, 0, 1, 3.25)},
    {"scale", Affine(2.5, 0, 1.25, 0, 1.5, 0.75)},
    {"rotate90", Affine(0, -2, 10.25, 2, 0, 1.25)},
    {"shear", Affine(2, 1, 0.3, 0, 2, 0.6)},
    {"mirror", Affine(-2, 0, 12.25, 0, -3, 10.25)},
    {"projective", Mat{{3, 0, 1, 0, 3, 1, 0.04, 0.02, 1}}},
};

// NORMAL and MULTIPLY under SRC_OVER are drawn by GL with the matrix.
TEST_F(DrawImageApiTest, ImageModesDrawnByGLMatchTheModel) {
  const int modes[] = {VG_DRAW_IMAGE_NORMAL, VG_DRAW_IMAGE_MULTIPLY};
  for (const MatrixCase& c : kMatrices) {
    for (int mode : modes) {
      SCOPED_TRACE(testing::Message() << c.name << " mode 0x" << std::hex << mode);
      ClearSurface();
      vgSeti(VG_IMAGE_MODE, mode);
      Draw(c.m);
      EXPECT_EQ(vgGetError(), VG_NO_ERROR);
      // GL applies a projective matrix itself and the paint keeps its affine
      // matrix; with the quad on the CPU the paint matrix turns projective
      // and the image is drawn on its own.
      const bool projective = c.m.m[6] != 0 || c.m.m[7] != 0;
      const int drawnMode =
          projective && mode == VG_DRAW_IMAGE_STENCIL ? VG_DRAW_IMAGE_NORMAL : mode;
      std::vector<bool> unsure;
      ExpectSurface(
          ExpectedTarget(reference_, c.m, kWidth, kHeight, kBackground, kPaint, drawnMode, &unsure),
          unsure);
    }
  }
}

// STENCIL under SRC_OVER blends on the CPU with the quad in surface
// coordinates; a power-of-two image at a whole-pixel offset puts one composed
// texel on each pixel.
TEST_F(DrawImageApiTest, StencilBlendedOnTheCPUMatchesTheModel) {
  MakeImage(TestImage(4, 4));
  const Mat m = Affine(1, 0, 3, 0, 1, 2);
  vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_STENCIL);
  Draw(m);
  ExpectSurface(
      ExpectedTarget(reference_, m, kWidth, kHeight, kBackground, kPaint, VG_DRAW_IMAGE_STENCIL),
      {});
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(DrawImageApiTest, CornerBehindTheEyeReachesGLUnlessTheQuadIsTransformedOnTheCPU) {
  // The corner (4, 0) maps to a third coordinate of 1 - 4 x 0.5 < 0.
  const Mat behind = {{1, 0, 2, 0, 1, 2, -0.5, 0, 1}};
  vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_NORMAL);
  Draw(behind);
  EXPECT_GT(CountChanged(), 0);
  ClearSurface();
  vgSeti(VG_IMAGE_MODE, VG_DRAW_IMAGE_STENCIL);
  Draw(behind);
  EXPECT_EQ(CountChanged(), 0);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

// Which blend and image modes read the surface back to blend on the CPU.
TEST_F(DrawImageApiTest, ReadBackOnlyForTheBlendModesThatNeedTheSurface) {
  struct Case {
    int blend, mode;
    bool readBack;
  };
  const Case cases[] = {
      {VG_BLEND_SRC_OVER, VG_DRAW_IMAGE_NORMAL, false},
      {VG_BLEND_SRC_OVER, VG_DRAW_IMAGE_STENCIL, true},
      {VG_BLEND_MULTIPLY, VG_DRAW_IMAGE_NORMAL, false},  // the surface has no alpha
      {VG_BLEND_MULTIPLY, VG_DRAW_IMAGE_STENCIL, true},
      {VG_BLEND_DARKEN, VG_DRAW_IMAGE_NORMAL, true},
      {VG_BLEND_LIGHTEN, VG_DRAW_IMAGE_NORMAL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend 0x" << std::hex << c.blend << " mode 0x" << c.mode);
    vgSeti(VG_BLEND_MODE, c.blend);
    vgSeti(VG_IMAGE_MODE, c.mode);
    StartLog();
    Draw(Affine(2.5, 0, 1.25, 0, 1.5, 0.75));
    EXPECT_EQ(CountLogged("glReadPixels") > 0, c.readBack);
  }
}

TEST_F(DrawImageApiTest, DarkenAndLightenMatchTheirFormulas) {
  // Over a mid grey, DARKEN keeps the smaller and LIGHTEN the larger channel.
  MakeImage(TestImage(4, 4));
  const VGfloat grey[] = {0.5f, 0.5f, 0.5f, 1};
  const Mat m = Affine(1, 0, 3, 0, 1, 2);
  for (int blend : {VG_BLEND_DARKEN, VG_BLEND_LIGHTEN}) {
    SCOPED_TRACE(blend);
    vgSetfv(VG_CLEAR_COLOR, 4, grey);
    vgClear(0, 0, kWidth, kHeight);
    const uint16_t background = ReadSurface()[0];
    const Rgba greyRgba = {((background >> 11) * 255 + 15) / 31,
                           (((background >> 5) & 63) * 255 + 31) / 63,
                           ((background & 31) * 255 + 15) / 31, 255};
    vgSeti(VG_BLEND_MODE, blend);
    Draw(m);
    std::vector<Rgba> want =
        ExpectedTarget(reference_, m, kWidth, kHeight, greyRgba, kPaint, VG_DRAW_IMAGE_NORMAL);
    for (Rgba& p : want) {
      const bool darken = blend == VG_BLEND_DARKEN;
      p.r = darken ? std::min(p.r, greyRgba.r) : std::max(p.r, greyRgba.r);
      p.g = darken ? std::min(p.g, greyRgba.g) : std::max(p.g, greyRgba.g);
      p.b = darken ? std::min(p.b, greyRgba.b) : std::max(p.b, greyRgba.b);
    }
    ExpectSurface(want, {});
  }
}

TEST_F(DrawImageApiTest, SingularMatrixDrawsNothingAndRecordsNoError) {
  Draw(Affine(0, 0, 3, 0, 1, 2));
  EXPECT_EQ(CountChanged(), 0);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

TEST_F(DrawImageApiTest, HandlesThatAreNoImageAreBadHandles) {
  const VGPath path =
      vgCreatePath(VG_PATH_FORMAT_STANDARD, VG_PATH_DATATYPE_F, 1, 0, 0, 0, VG_PATH_CAPABILITY_ALL);
  ASSERT_NE(path, VG_INVALID_HANDLE);
  const VGHandle notImages[] = {VG_INVALID_HANDLE, static_cast<VGHandle>(paint_),
                                static_cast<VGHandle>(path), static_cast<VGHandle>(0x1234)};
  for (VGHandle h : notImages) {
    vgDrawImage(static_cast<VGImage>(h));
    EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  }
  vgDestroyPath(path);
  EXPECT_EQ(CountChanged(), 0);
  vgDestroyImage(image_);
  vgDrawImage(image_);
  EXPECT_EQ(vgGetError(), VG_BAD_HANDLE_ERROR);
  image_ = VG_INVALID_HANDLE;
}

TEST_F(DrawImageApiTest, WithoutAContextNothingHappens) {
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  vgDrawImage(image_);
  EXPECT_EQ(vgGetError(), VG_NO_CONTEXT_ERROR);
  MakeCurrent(surface_);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

}  // namespace
}  // namespace drawimagetest
