// Glyph drawing on an EGL pbuffer (the GL route): a run of image glyphs as one
// cached image and glyph by glyph, read back through vgReadPixels.
#include <VG/openvg.h>
#include <gtest/gtest.h>

#include <vector>

#include "../egl/vgfixture.h"

namespace {

const int kWidth = 32;
const int kHeight = 24;

class FontGLTest : public egltest::VgEglTest {
 protected:
  void SetUp() override {
    egltest::VgEglTest::SetUp();
    surface_ = MakePbuffer(kWidth, kHeight);
    ASSERT_NE(surface_, EGL_NO_SURFACE);
    MakeCurrent(surface_);
    vgSeti(VG_RENDERING_QUALITY, VG_RENDERING_QUALITY_NONANTIALIASED);
    vgSeti(VG_IMAGE_QUALITY, VG_IMAGE_QUALITY_NONANTIALIASED);
    Clear();
    font_ = vgCreateFont(2);
    image_ = vgCreateImage(VG_sRGBA_8888, 2, 2, VG_IMAGE_QUALITY_NONANTIALIASED);
    const VGfloat red[4] = {1, 0, 0, 1};
    vgSetfv(VG_CLEAR_COLOR, 4, red);
    vgClearImage(image_, 0, 0, 2, 2);
    const VGfloat origin[2] = {0, 0};
    const VGfloat advance[2] = {3, 0};
    vgSetGlyphToImage(font_, 1, image_, origin, advance);
    ASSERT_EQ(vgGetError(), VG_NO_ERROR);
  }
  void TearDown() override {
    vgDestroyFont(font_);
    vgDestroyImage(image_);
    EXPECT_EQ(vgGetError(), VG_NO_ERROR);
    egltest::VgEglTest::TearDown();
  }

  void Clear() {
    const VGfloat black[4] = {0, 0, 0, 1};
    vgSetfv(VG_CLEAR_COLOR, 4, black);
    vgClear(0, 0, kWidth, kHeight);
  }
  void DrawRunAt(VGfloat x, VGfloat y, const VGfloat* adjust) {
    const VGfloat o[2] = {x, y};
    vgSetfv(VG_GLYPH_ORIGIN, 2, o);
    const VGuint run[2] = {1, 1};
    vgDrawGlyphs(font_, 2, run, adjust, adjust, VG_FILL_PATH, VG_FALSE);
  }
  // The red pixels must be exactly the two 2 x 2 squares at (x, y) and (x + 3, y).
  void ExpectSquaresAt(int x, int y) {
    std::vector<VGuint> pixels(static_cast<size_t>(kWidth) * kHeight);
    vgReadPixels(pixels.data(), kWidth * 4, VG_sRGBA_8888, 0, 0, kWidth, kHeight);
    for (int py = 0; py < kHeight; ++py) {
      for (int px = 0; px < kWidth; ++px) {
        const bool inY = py >= y && py < y + 2;
        const bool inX = (px >= x && px < x + 2) || (px >= x + 3 && px < x + 5);
        const VGuint want = inX && inY ? 0xFF0000FFu : 0x000000FFu;
        EXPECT_EQ(pixels[static_cast<size_t>(py) * kWidth + px], want)
            << "pixel (" << px << ", " << py << ")";
      }
    }
  }

  EGLSurface surface_ = EGL_NO_SURFACE;
  VGFont font_ = VG_INVALID_HANDLE;
  VGImage image_ = VG_INVALID_HANDLE;
};

TEST_F(FontGLTest, RunAndGlyphByGlyphLandOneUnitApart) {
  const VGfloat zeros[2] = {0, 0};
  DrawRunAt(4, 5, zeros);
  ExpectSquaresAt(4, 5);
  Clear();
  DrawRunAt(4, 5, nullptr);
  ExpectSquaresAt(5, 6);
  // Drawn again from the cache, elsewhere.
  Clear();
  DrawRunAt(10, 2, nullptr);
  ExpectSquaresAt(11, 3);
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

}  // namespace
