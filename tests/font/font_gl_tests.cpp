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
    // Right to left and rising.
    const VGfloat back[2] = {-4, 2};
    vgSetGlyphToImage(font_, 2, image_, origin, back);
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
  // Draws the run {glyph, glyph} from (x, y).
  void DrawRunAt(VGuint glyph, VGfloat x, VGfloat y, const VGfloat* adjust) {
    const VGfloat o[2] = {x, y};
    vgSetfv(VG_GLYPH_ORIGIN, 2, o);
    const VGuint run[2] = {glyph, glyph};
    vgDrawGlyphs(font_, 2, run, adjust, adjust, VG_FILL_PATH, VG_FALSE);
  }
  // The red pixels must be exactly the two 2 x 2 squares at (x, y) and
  // (x + dx, y + dy).
  void ExpectSquaresAt(int x, int y, int dx, int dy) {
    std::vector<VGuint> pixels(static_cast<size_t>(kWidth) * kHeight);
    vgReadPixels(pixels.data(), kWidth * 4, VG_sRGBA_8888, 0, 0, kWidth, kHeight);
    auto inSquare = [](int px, int py, int sx, int sy) {
      return px >= sx && px < sx + 2 && py >= sy && py < sy + 2;
    };
    for (int py = 0; py < kHeight; ++py) {
      for (int px = 0; px < kWidth; ++px) {
        const bool red = inSquare(px, py, x, y) || inSquare(px, py, x + dx, y + dy);
        const VGuint want = red ? 0xFF0000FFu : 0x000000FFu;
        EXPECT_EQ(pixels[static_cast<size_t>(py) * kWidth + px], want)
            << "pixel (" << px << ", " << py << ")";
      }
    }
  }

  EGLSurface surface_ = EGL_NO_SURFACE;
  VGFont font_ = VG_INVALID_HANDLE;
  VGImage image_ = VG_INVALID_HANDLE;
};

// Glyph by glyph (zero adjustments), as one run, and again from the cache
// elsewhere: the glyphs land on the same pixels.
TEST_F(FontGLTest, RunAndGlyphByGlyphLandAlike) {
  const VGfloat zeros[2] = {0, 0};
  struct Case {
    VGuint glyph;
    int dx, dy;  // the glyph's escapement
  } cases[] = {{1, 3, 0}, {2, -4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glyph);
    Clear();
    DrawRunAt(c.glyph, 14, 5, zeros);
    ExpectSquaresAt(14, 5, c.dx, c.dy);
    Clear();
    DrawRunAt(c.glyph, 14, 5, nullptr);
    ExpectSquaresAt(14, 5, c.dx, c.dy);
    Clear();
    DrawRunAt(c.glyph, 20, 2, nullptr);
    ExpectSquaresAt(20, 2, c.dx, c.dy);
  }
  EXPECT_EQ(vgGetError(), VG_NO_ERROR);
}

}  // namespace
