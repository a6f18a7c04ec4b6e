// Helpers of the end-to-end tests: a window surface made current, simple paths and
// paints, read-back of the whole surface as RGB 5-6-5 and independent expectations
// of pixel colours computed in double.
#pragma once

#include <VG/openvg.h>
#include <VG/vgu.h>
#include <stdint.h>

#include <vector>

#include "../egl/vgfixture.h"

namespace e2e {

struct Rgb {
  double r, g, b;
};

const Rgb kWhite = {1, 1, 1};
const Rgb kBlack = {0, 0, 0};
const Rgb kRed = {1, 0, 0};
const Rgb kGreen = {0, 1, 0};
const Rgb kBlue = {0, 0, 1};

// The nearest 5-6-5 value of a colour with channels in [0, 1].
uint16_t To565(const Rgb& c);
// True when every channel of the pixel is within `tolerance` steps of the colour's.
bool Near565(uint16_t pixel, const Rgb& c, int tolerance);

class SceneTest : public egltest::VgEglTest {
 protected:
  void TearDown() override;
  // A window surface of the size, made current, cleared to the colour.
  void Open(int width, int height, const Rgb& background);
  // The same with a pbuffer.
  void OpenPbuffer(int width, int height, const Rgb& background);
  void ClearTo(const Rgb& c);
  // Makes the surface current at the size and clears it.
  void Use(EGLSurface surface, int width, int height, const Rgb& background);
  // A new path of float coordinates, destroyed at teardown.
  VGPath NewPath();
  VGPath RectPath(float x, float y, float w, float h);
  // A paint of the colour set as fill and stroke paint, destroyed at teardown.
  VGPaint SetColorPaint(const Rgb& c, double alpha = 1.0);
  VGPaint NewPaint();
  std::vector<uint16_t> ReadSurface() const;
  uint16_t At(const std::vector<uint16_t>& pixels, int x, int y) const {
    return pixels[static_cast<size_t>(y) * width_ + x];
  }
  // Expects each pixel of the surface to be `inside` where the predicate holds (pixel
  // index x, y) and `outside` elsewhere, exactly.
  template <typename Pred>
  void ExpectPixelSet(Pred covered, const Rgb& inside, const Rgb& outside) {
    const std::vector<uint16_t> pixels = ReadSurface();
    int wrong = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const uint16_t want = To565(covered(x, y) ? inside : outside);
        if (At(pixels, x, y) != want && ++wrong <= 8)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << At(pixels, x, y) << " not "
                        << want;
      }
    EXPECT_EQ(wrong, 0);
  }

  EGLSurface surface_ = EGL_NO_SURFACE;
  int width_ = 0, height_ = 0;
  std::vector<VGPath> paths_;
  std::vector<VGPaint> paints_;
};

}  // namespace e2e
